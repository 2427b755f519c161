/*
 * Builds the three Turtle files of the LV2 bundle as strings; writing them to disk is left to the
 * caller. Small helpers each return one piece, such as a port or a scale point, and the public
 * functions join the pieces with the commas, semicolons and full stops that Turtle needs. Port
 * ranges, defaults and preset values start as stored values and pass through UserValueOf and then
 * TurtleNumber, so the files use the same units as the running control ports.
 */
#include "formats/lv2/ttl_writer.h"
#include "core/product.h"

#include <charconv>
#include <cmath>

#include "formats/lv2/lv2_ports.h"
#include "core/parameter_units.h"
#include "core/pitch.h"
#include "core/presets.h"
#include "core/parameter_texts.h"

namespace quellar::lv2 {

namespace {

// Prefixes hold only within one Turtle file, so each of the three files starts with this block.
constexpr const char* kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

std::string Uri(const char* uri) { return std::string("<") + uri + ">"; }

// The text goes in unescaped, so names, labels and descriptions must hold no double quote,
// backslash or line break.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Returns the bracketed port without a separator; PluginTtl adds the comma that leads to the next
// one.
std::string AudioPort(tPort port, bool input, const char* symbol, const char* label) {
  return std::string("    [\n        a lv2:AudioPort , ") + (input ? "lv2:InputPort" : "lv2:OutputPort") +
         " ;\n        lv2:index " + std::to_string(port) + " ;\n        lv2:symbol " + Quoted(symbol) +
         " ;\n        lv2:name " + Quoted(label) + " ;\n    ]";
}

// The value must be in the port's own units, since a host compares it with the port's value and
// range.
std::string ScalePoint(float value, const std::string& label) {
  return "[ rdfs:label " + Quoted(label) + " ; rdf:value " + TurtleNumber(value) + " ]";
}

// The lowest tracked pitch's Cs, C2 ... C5, named as the VST 2 text names them.
std::string PitchScalePoints() {
  std::string points;
  for (int octave = 0; octave <= 3; ++octave) {
    // Thirds of the stored range, 0, 1/3, 2/3 and 1, give the four points. Label and value both
    // come from the same hz, so they cannot drift apart.
    const float hz = TrackLowToHz(static_cast<float>(octave) / 3.0f);
    points += (octave ? " , " : "") + ScalePoint(hz, HzToNoteName(hz));
  }
  return points;
}

// The phase window's scale on the faceplate: pi/256, pi/64, pi/16, pi/4 and pi.
std::string PiScalePoints() {
  std::string points;
  for (int quarter = 0; quarter <= 4; ++quarter) {
    // The shift falls by two each step: 1 << 8 is 256, then 64, 16, 4 and finally 1, where the
    // label is the bare sign without a divisor. The value comes from PhaseWindowPi instead, so a
    // change to that curve needs a matching change here.
    const int divisor = 1 << (8 - 2 * quarter);
    const std::string label = divisor > 1 ? "\u03C0/" + std::to_string(divisor) : "\u03C0";
    points += (quarter ? " , " : "") + ScalePoint(PhaseWindowPi(static_cast<float>(quarter) / 4.0f), label);
  }
  return points;
}

// What a unit adds to its port: properties, scale points, the unit itself.
std::string UnitLines(tUserUnit unit) {
  // A non-empty result is made of whole lines, each statement closed by a semicolon, because
  // ParameterPort puts it straight before the closing bracket.
  switch (unit) {
    case tUserUnit::Mode:
      // Integer and enumeration together tell the host that only the two named points are meant as
      // choices, not the values between them.
      return "        lv2:portProperty lv2:integer , lv2:enumeration ;\n"
             "        lv2:scalePoint " +
             ScalePoint(0.0f, "Remove") + " , " + ScalePoint(1.0f, "Isolate") + " ;\n";
    case tUserUnit::Toggle: return "        lv2:portProperty lv2:toggled ;\n";
    case tUserUnit::Decibel:
      return "        units:unit units:db ;\n        lv2:scalePoint " + ScalePoint(0.0f, "0 dB") + " ;\n";
    case tUserUnit::BassHz:
    case tUserUnit::TrebHz: return "        units:unit units:hz ;\n        lv2:portProperty pprops:logarithmic ;\n";
    case tUserUnit::Percent: return "        units:unit units:pc ;\n";
    case tUserUnit::PitchHz:
      return "        units:unit units:hz ;\n        lv2:portProperty pprops:logarithmic ;\n"
             "        lv2:scalePoint " +
             PitchScalePoints() + " ;\n";
    case tUserUnit::Octaves: return "        units:unit units:oct ;\n";
    case tUserUnit::PiMultiple:
      // The LV2 units have none for it: a unit of its own, which hosts that render
      // units show as "0.250000 pi" for the faceplate's pi/4.
      return "        units:unit [\n            a units:Unit ;\n            rdfs:label \"\u03C0 radians\" ;\n"
             "            units:symbol \"\u03C0\" ;\n            units:render \"%f \u03C0\" ;\n        ] ;\n"
             "        lv2:portProperty pprops:logarithmic ;\n        lv2:scalePoint " +
             PiScalePoints() + " ;\n";
    // A plain fraction has no unit to state, so its port gets no further lines. A unit without a
    // case here would end the same way.
    case tUserUnit::Fraction: break;
  }
  return "";
}

// The range is what UserValueOf makes of the stored ends 0 and 1, and the table's default takes
// the same path, so a changed conversion reaches the file without an edit here. The index is not
// checked and must be a row of the table.
std::string ParameterPort(int index) {
  const tParameterInfo& info = kParameterTable[static_cast<size_t>(index)];
  return "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " +
         std::to_string(PortOfParameter(index)) + " ;\n        lv2:symbol " + Quoted(PortSymbol(index)) +
         " ;\n        lv2:name " + Quoted(PortLabel(index)) + " ;\n        lv2:default " +
         TurtleNumber(UserValueOf(index, info.Default)) + " ;\n        lv2:minimum " +
         TurtleNumber(UserValueOf(index, 0.0f)) + " ;\n        lv2:maximum " + TurtleNumber(UserValueOf(index, 1.0f)) +
         " ;\n" + UnitLines(info.User) + "    ]";
}

// The designation and the reportsLatency property are what let a host recognise this output as the
// delay to compensate. It is counted in frames, so the maximum must be too.
std::string LatencyPort(int latencyMaximum) {
  return "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index " + std::to_string(kPortLatency) +
         " ;\n        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
         "        lv2:designation lv2:latency ;\n"
         "        lv2:portProperty lv2:reportsLatency , lv2:integer , pprops:notOnGUI ;\n"
         "        lv2:minimum 0.0 ;\n        lv2:maximum " +
         TurtleNumber(static_cast<float>(latencyMaximum)) + " ;\n        units:unit units:frame ;\n    ]";
}

}  // namespace

std::string TurtleNumber(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Turtle reads bare digits as an integer, so 100 becomes "100.0". Text that already has a point
  // or an exponent, such as "0.6" or "1e-05", is a decimal or double as it stands.
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Both the manifest and the presets file take their URIs from here; they must match exactly or a
// host cannot connect the two entries. The name is not escaped, so it may hold only characters
// allowed in a URI, which rules out spaces.
std::string PresetUri(const char* name) { return std::string(kPluginUri) + "#" + name; }

std::string ManifestTtl() {
  // The binaries and further files are given as relative references, which resolve against the
  // manifest's own place, so they must lie beside it in the bundle folder.
  std::string ttl = std::string(kPrefixes) + Uri(kPluginUri) + "\n    a lv2:Plugin ;\n    lv2:binary <" +
                    kDspBinary + "> ;\n    rdfs:seeAlso <" + kPluginTtlName + "> .\n\n" + Uri(kUiUri) +
                    "\n    a ui:X11UI ;\n    ui:binary <" + kUiBinary + "> ;\n    rdfs:seeAlso <" + kPluginTtlName +
                    "> .\n";
  // Hosts discover presets from the manifest; their values are in the file it points to.
  for (const tPreset& p : Presets())
    ttl += "\n<" + PresetUri(p.Name) + ">\n    a pset:Preset ;\n    lv2:appliesTo " + Uri(kPluginUri) +
           " ;\n    rdfs:seeAlso <" + kPresetsTtlName + "> .\n";
  return ttl;
}

std::string PresetsTtl() {
  std::string ttl = kPrefixes;
  for (const tPreset& p : Presets()) {
    ttl += "<" + PresetUri(p.Name) + ">\n    a pset:Preset ;\n    lv2:appliesTo " + Uri(kPluginUri) +
           " ;\n    rdfs:label " + Quoted(p.Name) + " ;\n    rdfs:comment " + Quoted(p.Description) +
           " ;\n    lv2:port";
    // Each parameter is written, even one at its default, so a preset does not depend on what the
    // ports held before. The symbols must equal those ParameterPort writes, as they are the only
    // link between a value and its port.
    for (int i = 0; i < kParameterCount; ++i)
      ttl += std::string(i ? " ," : "") + "\n        [ lv2:symbol " + Quoted(PortSymbol(i)) + " ; pset:value " +
             TurtleNumber(UserValueOf(i, p.Values[i])) + " ]";
    ttl += " .\n\n";
  }
  return ttl;
}

std::string PluginTtl(int latencyMaximum) {
  std::string ttl = kPrefixes;
  // hardRTCapable is a promise to the host about the audio code: it holds only while run neither
  // allocates nor blocks.
  ttl += Uri(kPluginUri) +
         "\n    a lv2:Plugin , lv2:SpatialPlugin , doap:Project ;\n"
         "    doap:name \"" + kProductName + "\" ;\n" + "    doap:maintainer [ foaf:name \"" + kVendorName +
         "\" ] ;\n" + "    doap:license " +
         Uri(kLicenseUri) + " ;\n" +
         "    rdfs:comment \"Removes or isolates what sits in the centre of a stereo mix.\" ;\n"
         "    lv2:minorVersion 0 ;\n    lv2:microVersion 0 ;\n"
         "    lv2:optionalFeature lv2:hardRTCapable ;\n"
         "    ui:ui " +
         Uri(kUiUri) + " ;\n    lv2:port\n";
  // The ports form one comma-separated list. LV2 hosts know ports by symbol, so a symbol must stay
  // the same once sessions and presets refer to it.
  ttl += AudioPort(kPortInLeft, true, "in_left", "Left in") + " ,\n";
  ttl += AudioPort(kPortInRight, true, "in_right", "Right in") + " ,\n";
  ttl += AudioPort(kPortOutLeft, false, "out_left", "Left out") + " ,\n";
  ttl += AudioPort(kPortOutRight, false, "out_right", "Right out") + " ,\n";
  for (int i = 0; i < kParameterCount; ++i) ttl += ParameterPort(i) + " ,\n";
  // Latency comes last and its full stop closes the whole plug-in statement; a port added after it
  // would have to take over that full stop.
  ttl += LatencyPort(latencyMaximum) + " .\n\n";
  // These features mirror the UI's code: it refuses to start without a parent window and offers
  // the idle interface, while resize and touch are used only if the host supplies them.
  ttl += Uri(kUiUri) +
         "\n    a ui:X11UI ;\n"
         "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
         "    lv2:optionalFeature ui:resize , ui:touch ;\n"
         "    lv2:extensionData ui:idleInterface .\n";
  return ttl;
}

}  // namespace quellar::lv2
