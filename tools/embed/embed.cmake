# quellar_embed_file(OUT_VAR INPUT SYMBOL NAMESPACE): generates
# ${CMAKE_CURRENT_BINARY_DIR}/embedded/SYMBOL.cpp from INPUT with the bin2cpp tool
# (defined in tools/embed, resolved when the build is generated, so this may be
# used from folders configured before tools/) and appends the generated file to
# OUT_VAR, for adding to a target's sources. Generated files stay in the build tree.
function(quellar_embed_file out_var input symbol namespace)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(_out ${_dir}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND bin2cpp ${input} ${_out} ${symbol} ${namespace}
    DEPENDS bin2cpp ${input}
    COMMENT "Embedding ${input}"
    VERBATIM)
  set(${out_var} ${${out_var}} ${_out} PARENT_SCOPE)
endfunction()
