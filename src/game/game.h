// Game: the bird-shooting game's rules on top of the main window's form.
//
// One Game per run of the program, made on the main thread beside the Runtime it plays on and
// destroyed before it. It holds the game's four values and answers the events the form binds
// to it (Handlers):
//
//   HitCount       birds shot since the start or the last restart
//   EscapeCount    birds that reached the right edge of the field alone and were removed
//   ReleaseThread  the most recent thread that runs ReleaseBirds; 0 until the first is started
//   CurrentBird    the bird the release thread is setting up now
//
// The counts, the caption and ReleaseThread are touched on the main thread only; the release
// thread keeps to CurrentBird and the field's commands.
//
// A game: the window is created and greets the player; once the greeting is dismissed
// ReleaseBirds lets 50 birds fly, one a second, each at a random place near the left edge with
// eight flight frames read from n1.png .. n8.png beside the program and a random speed. A left
// press on a bird shoots it (OnObjectLeftButtonDown), a bird whose solid pixels reach the right
// edge alone escapes (OnObjectHitBoundary). The restart button stops the release, resets the
// counts and the caption, clears the field, waits five seconds (the window stays alive) and
// starts a new release. A second restart click during that pause is ignored: the pause already
// under way ends in the one new release. A window closed during the pause starts none.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "animbox/cartoon_box.h"
#include "runtime/core/property_value.h"
#include "runtime/core/runtime.h"
#include "ui/main_window_form.h"

namespace game {

inline constexpr std::int32_t kBirdsPerRelease = 50;
inline constexpr std::int32_t kStartLeftMin = 5, kStartLeftMax = 100;
inline constexpr std::int32_t kStartTopMin = 50, kStartTopMax = 300;
inline constexpr std::int32_t kFramesPerBird = 8;
inline constexpr std::int32_t kFrameExtraMs = 50;
inline constexpr std::int32_t kFlightStep = 10;
inline constexpr std::int32_t kFlightIntervalMin = 1, kFlightIntervalMax = 20;
inline constexpr std::int32_t kPauseAfterBirdMs = 1000;
inline constexpr std::int32_t kFallStep = 10, kFallInterval = 1;
inline constexpr std::int32_t kRestartPauseMs = 5000;
// The only boundary bits that count as an escape: the right edge and no other.
inline constexpr std::int32_t kEscapeBits = 4;

// The greeting shown when the window has been created, before the first release.
inline constexpr std::string_view kGreeting =
    "欢迎来玩打鸟！五十只小鸟从原野左边飞过，对准它们按下左键射击，看看你能打中几只。"
    "这是一个闲暇时消遣的小游戏，祝你玩得开心！";

struct GameOptions {
  // The directory of the flight frames; empty: the program's run directory.
  std::string frameDirectory;
  // Reads one frame file whole (empty when it cannot be read); empty: rt::ReadFileBytes. Called
  // on the release thread.
  std::function<rt::Bytes(const std::string& path)> readFile;
};

class Game {
 public:
  explicit Game(rt::Runtime& runtime, GameOptions options = {});
  // Stops every release thread this game started and waits until each has ended.
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The form's handlers, bound to this game.
  ui::FormHandlers Handlers();

  std::int32_t HitCount() const { return hitCount_; }
  std::int32_t EscapeCount() const { return escapeCount_; }
  rt::ThreadHandle ReleaseThread() const { return releaseThread_; }
  animbox::ObjectId CurrentBird() const { return currentBird_.load(); }
  // Whether the window's Created event has reached the game.
  bool created() const { return created_; }
  // Whether a restart is waiting out its pause.
  bool restartPending() const { return restartPending_; }
  // The path of flight frame k (1 to 8): the frame directory, "/n", k, ".png".
  std::string FramePath(std::int32_t k) const;

  // --- Handlers (main thread) ----------------------------------------------------------------
  // Greets the player (modal; waits for the dismissal), starts the release, shows AimCursor.
  void OnWindowCreated();
  // Stops the release thread; a pending restart starts nothing afterwards.
  void OnWindowDestroying();
  // Nothing before the first release and during a restart's pause; else: stops the release,
  // resets the counts and the caption, removes every object, pauses 5 s, starts a new release.
  void OnRestartClicked();
  // A press on an object (id > 0) shoots it: FireCursor, the gunshot, a falling shot bird at
  // its place, the object removed, one more hit.
  void OnObjectLeftButtonDown(animbox::ObjectId id);
  // Any left release in the field: back to AimCursor.
  void OnObjectLeftButtonUp(animbox::ObjectId id, animbox::ObjectId pressed);
  // Nothing.
  void OnObjectRightButtonUp(animbox::ObjectId id);
  // Boundary bits exactly 4 on an object (id > 0): it is removed, one more escape.
  void OnObjectHitBoundary(animbox::ObjectId id, std::int32_t leftBefore, std::int32_t topBefore,
                           std::int32_t bits);

  // --- Pieces ----------------------------------------------------------------------------------
  // The release thread's routine: 50 birds, one a second. Ends early once its thread is stopped.
  void ReleaseBirds();
  // The field's MousePointer becomes AimCursor now (main thread).
  void SetAimCursor();
  // The caption for HitCount and EscapeCount, written to the score label.
  void ShowScore();

 private:
  void StartRelease();

  rt::Runtime& runtime_;
  GameOptions options_;
  std::string frameDirectory_;
  std::int32_t hitCount_ = 0;
  std::int32_t escapeCount_ = 0;
  rt::ThreadHandle releaseThread_ = 0;
  std::atomic<animbox::ObjectId> currentBird_{0};
  std::vector<rt::ThreadHandle> started_;  // every release thread, for the destructor
  bool created_ = false;
  bool closing_ = false;
  bool restartPending_ = false;
};

// Writes a cursor file into the field's MousePointer. Posted as a task it needs no Game, so a
// switch still queued when the game ends is harmless.
void WriteFieldPointer(rt::Runtime& runtime, std::span<const std::uint8_t> cursorFile);

// The program: registers the form's control types, loads the main window (its Created event
// runs the greeting and the first release) and runs the loop until the window is gone. False
// when the window cannot be loaded.
bool RunGame(rt::Runtime& runtime, GameOptions options = {});

}  // namespace game
