// HeadlessBackend: the runtime with no display, on a virtual clock.
//
// The clock starts at the given tick and moves only inside WaitEvent: once every worker thread
// of the runtime waits and no posted task is pending, it jumps straight to the next due item (a
// scripted input, the end of a main-thread or worker Delay, a timer beat, a scripted message-box
// answer). So a run takes no real time and the same script gives the same run every time. When
// nothing at all is left to happen (no input, no deadline, every worker waiting for ever), the
// newest open window gets a CloseRequested, which ends the run. Time stands still while any
// worker runs, so a worker that never waits (an endless loop, or commands issued back to back
// without a Delay) keeps the clock where it is for as long as it runs. It learns when the
// workers wait by answering Backend::virtualTime() with itself (on the real clock: null), where
// the runtime attaches its worker accounting (virtual_time.h). It is also the platform's
// dummy driver: the simplest true answer to every entry of the backend table (backend.h).
//
// Tests script input at virtual ticks (window 0 means the oldest window open at that moment),
// read what each window presented, what was played, the cursor last set and the message boxes
// shown. Scripting and reading are for the main thread, before Run or from inside handlers.
// Optionally the backend runs on the real clock (realTime), for measuring an idle loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/backend.h"

namespace rt {

// Every Play, PlayLasting and StopAll, with the virtual tick. Whether a call plays is judged
// by the real output's rule (runtime/sound/wav_check.h), so tests see what the game would
// hear; nothing is kept of the bytes. Any thread.
class RecordingSound final : public SoundOutput {
 public:
  struct PlayRecord {
    std::size_t bytes = 0;
    bool loop = false;
    std::uint32_t tick = 0;
    bool lasting = false;  // came through PlayLasting
    bool played = false;   // what Play answered
  };
  explicit RecordingSound(const Clock& clock) : clock_(clock) {}
  bool Play(std::span<const std::uint8_t> wav, bool loop) override;
  bool PlayLasting(std::span<const std::uint8_t> wav, bool loop) override;
  void StopAll() override;
  std::vector<PlayRecord> plays() const;
  std::vector<std::uint32_t> stopAllTicks() const;

 private:
  bool Record(std::size_t bytes, bool loop, bool lasting, bool played);

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::vector<PlayRecord> plays_;
  std::vector<std::uint32_t> stops_;
};

class HeadlessBackend final : public Backend, private VirtualTime {
 public:
  struct Options {
    Size screen{1024, 768};
    std::uint32_t startTick = 0;
    bool realTime = false;  // the real monotonic clock and real sleeps; scripts still work
    // Lend each window its kept framebuffer to compose into (PresentBuffer); off, windows
    // compose into buffers of their own and Present copies, as on a scaled desktop.
    bool lendFramebuffers = true;
  };
  HeadlessBackend();
  explicit HeadlessBackend(const Options& options);
  ~HeadlessBackend() override;

  // --- Script ------------------------------------------------------------------------------
  void ScheduleInput(const InputEvent& event);  // event.tick says when
  void ScheduleMove(std::uint32_t tick, Point p, std::uint32_t buttonsHeld = 0,
                    WindowHandle window = 0);
  void ScheduleButton(std::uint32_t tick, Point p, MouseButton button, bool down,
                      WindowHandle window = 0);
  // A move there, a press and a release, all at `tick`.
  void ScheduleClick(std::uint32_t tick, Point p, MouseButton button = MouseButton::Left,
                     WindowHandle window = 0);
  void SchedulePointerLeft(std::uint32_t tick, WindowHandle window = 0);
  // A key press and release at `tick` to the active window (or the given one).
  void ScheduleKey(std::uint32_t tick, Key key, std::uint32_t modifiers = 0,
                   WindowHandle window = 0);
  void ScheduleClose(std::uint32_t tick, WindowHandle window = 0);
  // Holds a key down from tick `from` until just before tick `until` (KeyHeld answers by the
  // clock; no input event is sent). A hold of the left or right Shift, Ctrl or Alt holds the
  // generic one too.
  void HoldKey(VirtualKey key, std::uint32_t from, std::uint32_t until);

  // How the next message box is answered, delayMs after it opens. Boxes without a scripted
  // answer get Enter at once.
  struct BoxAnswer {
    enum class Kind : std::uint8_t { Key, Click, Close } kind = Kind::Key;
    Key key = Key::Return;  // Kind::Key
    Point position;         // Kind::Click: box client pixels
    std::uint32_t delayMs = 0;
  };
  void ScriptBoxAnswer(const BoxAnswer& answer);

  // The answers of the next file-open dialogs, one each, in order (nothing: the user cancels).
  // Dialogs without a scripted answer choose nothing.
  void ScriptFileChoice(std::optional<std::string> path);

  void SetScreenSize(Size size);
  // The window system takes the window's pixels back, as after a resize: the kept framebuffer
  // turns black and its epoch changes, so the window must compose everything again.
  void DropContent(WindowHandle window);
  // Where the pointer is now (window 0: over none of the windows).
  void SetPointer(WindowHandle window, Point p);

  // --- Records -----------------------------------------------------------------------------
  struct WindowRecord {
    WindowSpec spec;
    bool shown = false;
    bool destroyed = false;
    std::optional<Bitmap> icon;
    // What was presented, client size; lent to the window for composing.
    std::vector<std::uint32_t> framebuffer;
    std::uint64_t epoch = 0;                 // counts DropContent
    std::optional<CursorShape> cursor;       // the shape last set
    std::uint32_t createdTick = 0;
  };
  struct PresentRecord {
    WindowHandle window = 0;
    std::uint32_t tick = 0;
    std::vector<Rect> dirty;
  };
  struct MessageBoxRecord {
    WindowHandle window = 0;
    std::string text;
    std::uint32_t openedTick = 0;
  };
  // A window by handle (1, 2, ... in creation order), or null.
  const WindowRecord* window(WindowHandle handle) const;
  WindowHandle lastWindow() const { return nextHandle_ - 1; }
  const std::vector<PresentRecord>& presents() const { return presents_; }
  const std::vector<MessageBoxRecord>& messageBoxes() const { return boxes_; }
  struct FileChoiceRecord {
    std::string title;
    std::string filter;
  };
  // Every file-open dialog asked for, in order.
  const std::vector<FileChoiceRecord>& fileChoices() const { return fileChoices_; }
  RecordingSound& recordingSound() { return sound_; }
  // The virtual (or real) tick now.
  std::uint32_t now() const { return clock().Now(); }

  // --- Backend -----------------------------------------------------------------------------
  Clock& clock() override;
  const Clock& clock() const;
  // Itself on the virtual clock; null with realTime, where the runtime's workers do not hold
  // the clock.
  VirtualTime* virtualTime() override;
  SoundOutput& sound() override { return sound_; }
  Size ScreenSize() override { return screen_; }
  WindowHandle CreateWindow(const WindowSpec& spec) override;
  void ShowWindow(WindowHandle window) override;
  void DestroyWindow(WindowHandle window) override;
  void SetWindowIcon(WindowHandle window, const Bitmap& icon) override;
  Point WindowPosition(WindowHandle window) override;
  // Lends the kept framebuffer of a window not destroyed (unless the options say not).
  PaintBuffer PresentBuffer(WindowHandle window) override;
  void Present(WindowHandle window, const ConstXrgbView& frame,
               std::span<const Rect> dirty) override;
  void SetCursor(WindowHandle window, const CursorShape& shape) override;
  PointerState QueryPointer() override { return pointer_; }
  std::optional<InputEvent> WaitEvent(std::optional<std::uint32_t> deadline) override;
  void Wake() override;
  bool KeyHeld(VirtualKey key) override;
  std::optional<std::string> ChooseFileToOpen(std::string_view title,
                                              std::string_view filter) override;

 private:
  // VirtualTime
  void AttachWorkers(WorkerActivity* activity) override { activity_ = activity; }

  class VirtualClock final : public Clock {
   public:
    std::uint32_t Now() const override { return now_.load(); }
    void Set(std::uint32_t t) { now_.store(t); }

   private:
    std::atomic<std::uint32_t> now_{0};
  };
  struct Scheduled {
    InputEvent event;
    std::uint64_t order = 0;  // ties keep scheduling order
  };

  void Insert(InputEvent event);
  WindowHandle OldestOpenWindow() const;
  std::optional<InputEvent> TakeDueInput(std::uint32_t now);
  std::optional<InputEvent> WaitReal(std::optional<std::uint32_t> deadline);

  Options options_;
  VirtualClock virtualClock_;
  std::unique_ptr<Clock> realClock_;
  RecordingSound sound_;
  Size screen_;
  std::map<WindowHandle, WindowRecord> windows_;
  WindowHandle nextHandle_ = 1;
  std::vector<Scheduled> inputs_;  // sorted by (tick, order)
  std::uint64_t nextOrder_ = 0;
  std::vector<BoxAnswer> answers_;
  std::vector<PresentRecord> presents_;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<std::optional<std::string>> fileAnswers_;  // next answer first
  std::vector<FileChoiceRecord> fileChoices_;
  PointerState pointer_;
  struct KeyHold {
    VirtualKey key = 0;
    std::uint32_t from = 0;
    std::uint32_t until = 0;
  };
  std::vector<KeyHold> holds_;
  WorkerActivity* activity_ = nullptr;

  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;
  bool woken_ = false;
};

}  // namespace rt
