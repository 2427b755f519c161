ardour {
  ["type"] = "dsp",
  name = "Quellar Test Signal",
  category = "Utility",
  license = "MIT",
  author = "Quellar",
  description = [[Replaces its stereo input: a 440 Hz tone on both channels (the centre), and on the left only a 1250 Hz tone and seeded white noise (the side, which the noise makes easy to align)]]
}

function dsp_ioconfig ()
  return { { audio_in = 2, audio_out = 2 } }
end

local rate = 48000
local n = 0
local seed = 1

function dsp_init (r)
  rate = r
end

function dsp_run (ins, outs, n_samples)
  local left = outs[1]:array()
  local right = outs[2]:array()
  for s = 1, n_samples do
    local t = n / rate
    local centre = 0.25 * math.sin(2 * math.pi * 440 * t)
    seed = (seed * 1103515245 + 12345) & 0x7fffffff
    left[s] = centre + 0.25 * math.sin(2 * math.pi * 1250 * t) + 0.05 * (seed / 0x7fffffff - 0.5)
    right[s] = centre
    n = n + 1
  end
end
