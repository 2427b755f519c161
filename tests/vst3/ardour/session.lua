-- Run by ardour7-lua (ardour.sh): the VST 3 plug-in on a track of a new session
-- at 48 kHz, a gain and the mode set through the host, the session saved, closed
-- and loaded again. Prints what the host reports at each step.
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_sample_rate(48000)
backend:set_buffer_size(1024)
AudioEngine:start(false)
local dir = os.getenv("QUELLAR_ARDOUR_SESSION")
create_session(dir, "vst3", 48000)
local tracks = Session:new_audio_track(2, 2, nil, 1, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
                                       true, false)
local track = tracks:front()
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Quellar", ARDOUR.PluginType.VST3, "")
if plugin:isnil() then
  print("plugin not found")
  os.exit(1)
end
track:add_processor_by_index(plugin, 0, nil, true)
local insert = plugin:to_insert()
local p = insert:plugin(0)
print("parameters " .. p:parameter_count())
for i = 0, p:parameter_count() - 1 do
  print("parameter " .. i .. " " .. p:parameter_label(i) .. " " .. ARDOUR.LuaAPI.get_plugin_insert_param(insert, i, false))
end
print("latency " .. insert:signal_latency())
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 1, -6.0)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 0, 1.0)
Session:save_state("", false, false, false, false, false)
close_session()
load_session(dir, "vst3")
for route in Session:get_routes():iter() do
  local proc = route:nth_plugin(0)
  if not proc:isnil() then
    local q = proc:to_insert()
    print("reloaded " .. q:plugin(0):name() .. " gain " .. ARDOUR.LuaAPI.get_plugin_insert_param(q, 1, false) ..
          " isolate " .. ARDOUR.LuaAPI.get_plugin_insert_param(q, 0, false) .. " latency " .. q:signal_latency())
  end
end
print("done")
io.stdout:flush()
-- Ardour's own shutdown can hang without a real audio device; nothing is left to save.
os.exit(0)
