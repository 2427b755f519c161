-- Run by ardour7-lua (ardour.sh): a render through the VST 3 plug-in in a new session
-- at 48 kHz. A stereo source is bounced from a generator (test_signal.lua) into a
-- region, played by a track with Quellar at its defaults (Remove) as an insert, and
-- the session's output is exported as float WAV (the preset in export/) over the
-- region's span; render_check.py measures the two files.
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_sample_rate(48000)
backend:set_buffer_size(1024)
AudioEngine:start(false)
create_session(os.getenv("QUELLAR_ARDOUR_RENDER"), "render", 48000)
local length = 3 * 48000
local function new_track(name)
  return Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
                                 true, false):front()
end
local source = new_track("source")
local generator = ARDOUR.LuaAPI.new_luaproc(Session, "Quellar Test Signal")
if generator:isnil() then
  print("generator not found")
  os.exit(1)
end
source:add_processor_by_index(generator, 0, nil, true)
local region = source:bounce_range(0, length, ARDOUR.InterThreadInfo(), source:main_outs(), false, "input")
print("bounced " .. region:length():samples())
source:set_active(false, nil)
local track = new_track("rendered")
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Quellar", ARDOUR.PluginType.VST3, "")
if plugin:isnil() then
  print("plugin not found")
  os.exit(1)
end
track:add_processor_by_index(plugin, 0, nil, true)
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)
print("render latency " .. plugin:to_insert():signal_latency())
local export = Session:simple_export()
print("export preset " .. tostring(export:set_preset("5b0a3a4e-6f3c-4c1e-9a57-0c0ffee00001")))
export:set_range(0, length)
export:set_folder(os.getenv("QUELLAR_ARDOUR_EXPORT"))
print("exported " .. tostring(export:run_export()))
print("render done")
io.stdout:flush()
os.exit(0)
