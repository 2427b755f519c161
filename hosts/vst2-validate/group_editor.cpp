// Editor: the plug-in's window inside a parent window of the validator's own, under X
// (Xvfb in CI): placement, size, pixels, focus, many open/close cycles, parents that
// vanish right after close, bad orders, audio while the editor opens, and parameter
// changes from another thread reaching the picture within two idles.
#include <time.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"
#include "hosts/vst2-validate/x_session.h"

namespace vv {

namespace {

// Drives the plug-in's editor inside parent windows that the validator creates, and judges it by
// window geometry, input focus, pixels and X errors. Tests that pass Precheck build a tEditorRig,
// whose Start must succeed before anything else is used: it opens the X session, notes the error
// count and starts an instance. From then on a test opens the editor in a parent, idles so the
// plug-in can work, inspects the children or a snapshot, closes, and calls Finish to report X
// errors. Editor opening, idling and closing stay on the test's thread; only audio blocks and
// parameter changes come from a second thread, which is joined before its results are used.
void Pause(int ms) {
  struct timespec ts {
    ms / 1000, (ms % 1000) * 1000000L
  };
  nanosleep(&ts, nullptr);
}

// Snapshots of different size count as wholly different: an empty one against 640 x 480 gives
// 307200.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Members are destroyed in reverse order of declaration, so the instance goes first, then the
// plug-in it came from, and the X session last. Keep that order when adding members.
struct tEditorRig {
  tXSession x;
  tPlugin plugin;
  std::unique_ptr<tInstance> fx;
  int width = 640, height = 480;
  bool rectKnown = false;
  uint64_t errorsBefore = 0;
  uint64_t cycles = 0;

  bool Start(tCase& c) {
    if (!x.Open(c)) return false;
    // Read before the instance starts, so errors raised from its creation onwards fall into the
    // span that Finish reports.
    errorsBefore = XErrorCount();
    fx = plugin.Started(c, 44100.0f, 512);
    if (!fx) return false;
    // A missing rectangle does not stop the rig; Placement is the test that judges rectKnown.
    rectKnown = EditorRect(*fx, &width, &height);
    return true;
  }
  // The window id itself travels in the pointer argument; it is not the address of a variable
  // holding the id.
  bool Open(Window parent) { return fx->Dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 0; }
  // Counts closes, not opens. A test that dispatches effEditClose directly leaves the count for
  // Finish unchanged.
  void Close() {
    fx->Dispatch(vst2::effEditClose);
    ++cycles;
  }
  // Idles until the parent holds a mapped child with something drawn; that child, or 0.
  Window WaitForPicture(Window parent, std::vector<uint32_t>* pixels, int tries = 60) {
    for (int i = 0; i < tries; ++i) {
      EditorIdle(*fx, x, 1, 10);
      for (Window w : x.MappedChildren(parent))
        if (x.Snapshot(w, pixels) && !tXSession::Blank(*pixels)) return w;
    }
    // When the tries run out, a mapped child is still returned even though nothing was drawn in
    // it. Callers therefore have to test the pixels to recognise a blank editor; a non-zero window
    // is not enough.
    auto kids = x.MappedChildren(parent);
    return kids.empty() ? 0 : kids.front();
  }
  void Finish(tCase& c) { ReportX(c, errorsBefore, cycles); }
};

// The order matters: a plug-in without an editor, or a run with --skip-gui, is skipped before X is
// looked for. Once the editor is to be tested, an unavailable display is a failure and not a skip.
bool Precheck(tCase& c) {
  if (!(Validator().Info().flags & vst2::effFlagsHasEditor)) {
    c.Skip("the plug-in has no editor");
    return false;
  }
  if (Validator().Options().skipGui) {
    c.Skip("--skip-gui");
    return false;
  }
  std::string why;
  if (!tXSession::Available(&why)) {
    c.Fail("%s", why.c_str());
    return false;
  }
  return true;
}

void Placement(tCase& c) {
  if (!Precheck(c)) return;
  tEditorRig r;
  if (!r.Start(c)) return;
  const tExpectations& e = Validator().Expect();
  c.Check(r.rectKnown, "effEditGetRect gave no rectangle before open");
  // A width of 0 or less means no size is expected, and the comparison is left out.
  if (e.editorWidth > 0)
    c.Check(r.width == e.editorWidth && r.height == e.editorHeight, "editor rectangle %d x %d, expected %d x %d",
            r.width, r.height, e.editorWidth, e.editorHeight);
  const Window parent = r.x.NewParent(r.width, r.height);
  // Focus goes to the parent before the open, so any other focus window found later shows that it
  // moved while the editor was opening.
  r.x.SetFocus(parent);
  Stage("effEditOpen");
  c.Check(r.Open(parent), "effEditOpen answered 0");
  std::vector<uint32_t> pixels;
  const Window child = r.WaitForPicture(parent, &pixels);
  const auto kids = r.x.MappedChildren(parent);
  if (!c.Check(!kids.empty(), "no window appeared in the parent")) return r.Finish(c);
  if (e.singleEditorChild) c.Check(kids.size() == 1, "%zu windows in the parent, expected one", kids.size());
  // These starting values fail both checks below, so a geometry query that fills in nothing cannot
  // pass as a correct placement.
  int x = -1, y = -1, w = 0, h = 0;
  r.x.Geometry(child, &x, &y, &w, &h);
  c.Check(x == 0 && y == 0, "the editor window sits at (%d, %d), not (0, 0)", x, y);
  c.Check(w == r.width && h == r.height, "the editor window is %d x %d, its rectangle says %d x %d", w, h, r.width,
          r.height);
  c.Check(!pixels.empty() && !tXSession::Blank(pixels), "the editor window is blank after 60 idles");
  const Window focus = r.x.Focus();
  c.Check(focus == parent, "the editor took the input focus (now 0x%lx, was the host's 0x%lx)", focus, parent);
  Stage("effEditClose");
  r.Close();
  EditorIdle(*r.fx, r.x, 1, 0);
  c.Check(r.x.MappedChildrenSettled(parent, false).empty(), "a window stays visible in the parent after close");
  r.Finish(c);
  c.Note("%d x %d at (%d, %d)", w, h, x, y);
}

// Without destroyParent one parent serves all cycles, and each close is checked for a window that
// stays. With it, each cycle gets a new parent that is destroyed straight after effEditClose with
// no idle in between; no lingering window can be looked for then, so that count stays 0 and X
// errors are what can still show trouble.
void Cycles(tCase& c, bool destroyParent) {
  if (!Precheck(c)) return;
  tEditorRig r;
  if (!r.Start(c)) return;
  const int cycles = Validator().Scaled(200, 20);
  Window parent = destroyParent ? 0 : r.x.NewParent(r.width, r.height);
  int missing = 0, lingering = 0;
  for (int i = 0; i < cycles; ++i) {
    Stage("editor cycle %d", i + 1);
    if (destroyParent) parent = r.x.NewParent(r.width, r.height);
    r.Open(parent);
    EditorIdle(*r.fx, r.x, 2, 0);
    if (r.x.MappedChildrenSettled(parent, true).empty()) ++missing;
    r.Close();
    if (destroyParent) {
      r.x.Destroy(parent);  // at once, as one well-known host does
    } else {
      // Once a window has been seen to stay, later cycles do not wait for it again.
      if (!(lingering ? r.x.MappedChildren(parent) : r.x.MappedChildrenSettled(parent, false)).empty()) ++lingering;
    }
  }
  // Gives work left over from the last close a chance to run, so that errors it causes can still
  // reach the report in Finish.
  Stage("idle after the cycles");
  EditorIdle(*r.fx, r.x, 3, 5);
  c.Check(missing == 0, "in %d of %d cycles no editor window was shown after open", missing, cycles);
  c.Check(lingering == 0, "in %d of %d cycles the editor window stayed visible after close", lingering, cycles);
  r.Finish(c);
  c.Note("%d cycles", cycles);
}

void BadOrders(tCase& c) {
  if (!Precheck(c)) return;
  tEditorRig r;
  if (!r.Start(c)) return;
  const Window parent = r.x.NewParent(r.width, r.height);
  Stage("idle before open");
  EditorIdle(*r.fx, r.x, 3, 0);
  Stage("close before open");
  // Sent directly and not through Close, because no editor was opened and the cycle count should
  // not grow.
  r.fx->Dispatch(vst2::effEditClose);
  Stage("open twice");
  r.Open(parent);
  EditorIdle(*r.fx, r.x, 2, 5);
  const size_t once = r.x.MappedChildrenSettled(parent, true).size();
  r.Open(parent);
  EditorIdle(*r.fx, r.x, 2, 5);
  const size_t twice = r.x.MappedChildrenSettled(parent, true).size();
  // The second open is measured against the first and not against one, since an editor may
  // legitimately use several child windows.
  c.Check(twice == once, "a second open left %zu windows in the parent, the first %zu", twice, once);
  Stage("close twice");
  r.Close();
  r.Close();
  EditorIdle(*r.fx, r.x, 2, 0);
  c.Check(r.x.MappedChildrenSettled(parent, false).empty(), "a window stays visible after closing twice");
  Stage("open with a null parent");
  // The null parent is sent to every plug-in, but the answer is judged only where a refusal is
  // expected. The close that follows is sent either way, so an editor that did open is closed
  // before the next real open.
  const intptr_t nullAnswer = r.fx->Dispatch(vst2::effEditOpen, 0, 0, nullptr);
  if (Validator().Expect().editorRefusesNullParent)
    c.Check(nullAnswer == 0, "effEditOpen with a null parent answered %ld, not 0", static_cast<long>(nullAnswer));
  r.fx->Dispatch(vst2::effEditClose);
  Stage("open again after the bad orders");
  r.Open(parent);
  std::vector<uint32_t> pixels;
  r.WaitForPicture(parent, &pixels);
  c.Check(!pixels.empty() && !tXSession::Blank(pixels), "the editor no longer draws after the bad orders");
  r.Close();
  r.Finish(c);
}

void AudioWhileOpening(tCase& c) {
  if (!Precheck(c)) return;
  tEditorRig r;
  if (!r.Start(c)) return;
  const tPluginInfo& info = Validator().Info();
  const int wantedCycles = Validator().Scaled(40, 8);
  tAudioRig withEditor(info.numInputs, info.numOutputs, 256), without(info.numInputs, info.numOutputs, 256);
  withEditor.Record(true);
  without.Record(true);
  // The rig started the instance for 512 frames; both runs process blocks of 256.
  r.fx->Dispatch(vst2::effSetBlockSize, 0, 256);
  std::atomic<bool> stop{false};
  Stage("audio while the editor opens and closes");
  int blocks = 0;
  std::thread audio([&] {
    // Runs until told to stop, but for at least 400 blocks, so even quick editor cycles leave 400
    // * 256 = 102400 samples per channel to compare.
    while (!stop.load() || blocks < 400) {
      withEditor.Block(*r.fx, tSignal::Noise(17), 256, eMode::kReplacing);
      ++blocks;
    }
  });
  const Window parent = r.x.NewParent(r.width, r.height);
  int cycles = 0;
  for (; cycles < wantedCycles; ++cycles) {
    r.Open(parent);
    EditorIdle(*r.fx, r.x, 3, 1);
    r.Close();
  }
  stop = true;
  // The join has to come before blocks is read: it is a plain int written by the audio thread, and
  // the join is what makes its final value visible here.
  audio.join();
  Stage("the same audio without the editor");
  // The reference run uses a fresh instance with the same rate, noise seed and number of blocks,
  // so the recordings cover the same input from the same starting state.
  auto plain = r.plugin.Started(c, 44100.0f, 256);
  if (!plain) return;
  for (int b = 0; b < blocks; ++b) without.Block(*plain, tSignal::Noise(17), 256, eMode::kReplacing);
  withEditor.Report(c, "with the editor");
  without.Report(c, "without the editor");
  for (int ch = 0; ch < info.numOutputs; ++ch) {
    size_t at = 0;
    if (!SameBits(withEditor.Recorded(ch), without.Recorded(ch), &at))
      c.Fail("channel %d: audio differs from the run without editor at sample %zu", ch, at);
  }
  r.Finish(c);
  c.Note("%d editor cycles during %d blocks", cycles, blocks);
}

// First checks that the picture holds still when nothing changes, then runs two storms of
// parameter changes, one ending at new values and one at the original ones. After each storm the
// picture after two idles must equal the picture after twenty more. Finally the parameters are
// read back.
void ParameterStorm(tCase& c) {
  if (!Precheck(c)) return;
  tEditorRig r;
  if (!r.Start(c)) return;
  const tPluginInfo& info = Validator().Info();
  if (info.numParams == 0) return c.Skip("no parameters");
  const Window parent = r.x.NewParent(r.width, r.height);
  r.Open(parent);
  std::vector<uint32_t> before;
  const Window child = r.WaitForPicture(parent, &before);
  if (!c.Check(child != 0 && !tXSession::Blank(before), "the editor shows nothing to compare")) return r.Finish(c);
  auto settle = [&](std::vector<uint32_t>* pixels, int idles) {
    EditorIdle(*r.fx, r.x, idles, 0);
    // No more idles: only wait until the server has drawn what the plug-in already sent,
    // that is until two snapshots 50 ms apart agree (2 s at most).
    std::vector<uint32_t> previous;
    r.x.Sync();
    r.x.Snapshot(child, pixels);
    // previous starts empty, so a snapshot with pixels gets at least one second look after 50 ms.
    for (int i = 0; i < 40 && previous != *pixels; ++i) {
      previous = *pixels;
      Pause(50);
      r.x.Snapshot(child, pixels);
    }
  };
  // Control: with nothing changed, more idles must leave the picture as it is; an
  // animated editor cannot be judged by its pixels.
  std::vector<uint32_t> again;
  settle(&again, 20);
  if (again != before) {
    if (Validator().Expect().editorSteady)
      c.Fail("the picture changes with nothing changed (%zu of %zu pixels)", Differing(before, again), before.size());
    else
      c.Note("the picture changes by itself; pixels not compared");
  }
  // Without a steady picture the pixel comparisons are dropped, but the storms and the final
  // read-back still run.
  const bool steady = again == before;
  std::vector<float> original(static_cast<size_t>(info.numParams)), target(static_cast<size_t>(info.numParams));
  tRandom random(Validator().Options().seed + 99);
  for (int i = 0; i < info.numParams; ++i) {
    original[static_cast<size_t>(i)] = r.fx->GetParameter(i);
    float t = random.Unit();
    // Keeps each target clearly away from its original so the change can be seen: original 0.45
    // with a draw of 0.5 becomes 0.9, original 0.7 with a draw of 0.6 becomes 0.1.
    if (std::fabs(t - original[static_cast<size_t>(i)]) < 0.2f)
      t = original[static_cast<size_t>(i)] < 0.5f ? 0.9f : 0.1f;
    target[static_cast<size_t>(i)] = t;
  }
  const int rounds = Validator().Scaled(200, 20);
  // Sets random values from another thread, ending at `last`; then two idles, no more.
  auto storm = [&](const std::vector<float>& last, const char* what, std::vector<uint32_t>* shown) {
    Stage("storm to %s", what);
    std::thread t([&] {
      tRandom noise(Validator().Options().seed + 5);
      for (int k = 0; k < rounds; ++k)
        for (int i = 0; i < info.numParams; ++i) r.fx->SetParameter(i, noise.Unit());
      for (int i = 0; i < info.numParams; ++i) r.fx->SetParameter(i, last[static_cast<size_t>(i)]);
    });
    // All changes must have been made before the first idle, otherwise the two idles in settle
    // would be counted too early.
    t.join();
    settle(shown, 2);
    if (!steady) return;
    std::vector<uint32_t> later;
    settle(&later, 20);
    c.Check(later == *shown,
            "storm to %s: the picture was still catching up after two idles (%zu pixels changed later)", what,
            Differing(*shown, later));
  };
  std::vector<uint32_t> changed, restored;
  storm(target, "new values", &changed);
  if (steady) c.Check(changed != before, "after every parameter changed the editor looks the same");
  storm(original, "the original values", &restored);
  // The form shows; it must not write what it shows back into the plug-in.
  for (int i = 0; i < info.numParams; ++i) {
    const float now = r.fx->GetParameter(i);
    // Compared bit for bit, so even a small rounding error from a value passing through the editor
    // counts as a change.
    if (std::memcmp(&now, &original[static_cast<size_t>(i)], sizeof now) != 0) {
      c.Fail("parameter %d reads %g after the host set %g last", i, static_cast<double>(now),
             static_cast<double>(original[static_cast<size_t>(i)]));
      break;
    }
  }
  r.Close();
  r.Finish(c);
  c.Note("%d rounds over %d parameters from another thread", rounds, info.numParams);
}

}  // namespace

void RunEditorGroup(tValidator& v) {
  v.Run("editor", "opens inside the host's window, sized, drawn, focus kept", 60, Placement);
  // The count in the name comes from the same Scaled(200, 20) as in Cycles; change both together.
  v.Run("editor", std::to_string(v.Scaled(200, 20)) + " open/close cycles", 240, [](tCase& c) { Cycles(c, false); });
  v.Run("editor", std::to_string(v.Scaled(200, 20)) + " cycles, parent destroyed right after close", 240,
        [](tCase& c) { Cycles(c, true); });
  v.Run("editor", "bad orders: idle or close before open, open and close twice", 60, BadOrders);
  v.Run("editor", "opening while audio runs leaves the audio bit-identical", 120, AudioWhileOpening);
  v.Run("editor", "parameter storm from another thread shows within two idles", 120, ParameterStorm);
}

}  // namespace vv
