// A test control for the runtime's tests: paints a solid colour, logs what reaches it, and
// keeps its own properties in a list. Tests build small windows of probes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/control.h"
#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"

namespace probe {

inline constexpr std::uint32_t kWindowId = 0x52010001;

// Everything the probes of one test report, in order.
struct Log {
  std::vector<std::string> lines;
  std::vector<std::uint32_t> timerTicks;  // Now() at each OnTimer
  std::vector<rt::PropertyValue> ownWrites;
  int writesOffMainThread = 0;
  std::vector<std::uint32_t> painted;  // the control id of each Paint call
  std::function<void(rt::Control&, const rt::MouseEvent&)> onMouse;  // optional hook
  std::function<void(rt::Control&)> onTimer;                         // optional hook
};

struct Options {
  std::uint32_t color = 0x00112233;
  std::uint32_t timerPeriod = 0;  // 0: no timer
  bool takesMouse = true;
  bool doubleClicks = false;
  bool opaque = false;  // claims to paint its whole rectangle
};

class Probe final : public rt::Control {
 public:
  Probe(const rt::ControlInit& init, std::shared_ptr<Log> log, Options options)
      : Control(init), log_(std::move(log)), options_(options) {
    log_->lines.push_back("create " + std::to_string(unit().control));
    if (options_.timerPeriod != 0) SetTimer(1, options_.timerPeriod);
  }

  void Paint(const rt::PaintContext& ctx) override {
    log_->painted.push_back(unit().control);
    rt::Fill(ctx.View(ctx.LocalClip()), options_.color);
  }
  bool Opaque() const override { return options_.opaque; }
  bool TakesMouse(rt::Point) const override { return options_.takesMouse; }
  bool WantsDoubleClicks() const override { return options_.doubleClicks; }
  void OnMouse(const rt::MouseEvent& e) override {
    static const char* kNames[] = {"move", "down", "up", "double", "leave"};
    log_->lines.push_back(std::to_string(unit().control) + " " +
                          kNames[static_cast<int>(e.kind)] + " " + std::to_string(e.position.x) +
                          "," + std::to_string(e.position.y));
    if (log_->onMouse) log_->onMouse(*this, e);
  }
  void OnKey(const rt::KeyEvent& e) override {
    log_->lines.push_back(std::to_string(unit().control) + (e.down ? " key down " : " key up ") +
                          std::to_string(static_cast<int>(e.key)));
  }
  void OnTimer(int) override {
    log_->timerTicks.push_back(runtime().Now());
    if (log_->onTimer) log_->onTimer(*this);
  }
  void SetOwnProperty(int ownIndex, const rt::PropertyValue& v) override {
    if (!runtime().IsMainThread()) ++log_->writesOffMainThread;
    if (ownIndex == 0) log_->ownWrites.push_back(v);
  }
  std::optional<rt::PropertyValue> GetOwnProperty(int ownIndex) const override {
    if (ownIndex != 0 || log_->ownWrites.empty()) return std::nullopt;
    return log_->ownWrites.back();
  }
  void OnDestroy() override { log_->lines.push_back("destroy " + std::to_string(unit().control)); }

 private:
  std::shared_ptr<Log> log_;
  Options options_;
};

// Registers "Probe" with these options for every control id.
inline void RegisterProbe(rt::Runtime& runtime, std::shared_ptr<Log> log,
                          std::function<Options(std::uint32_t controlId)> options = nullptr) {
  runtime.controlTypes().Register(
      {"Probe", [log, options](const rt::ControlInit& init) -> std::unique_ptr<rt::Control> {
         return std::make_unique<Probe>(init, log, options ? options(init.unit.control) : Options{});
       }});
}

inline rt::ControlDescription ProbeAt(std::uint32_t id, rt::Rect bounds) {
  rt::ControlDescription d;
  d.typeName = "Probe";
  d.controlId = id;
  d.bounds = bounds;
  return d;
}

// A small window (the game's size is not needed to test the tree).
inline rt::WindowDescription SmallWindow(std::vector<rt::ControlDescription> controls = {}) {
  rt::WindowDescription d;
  d.windowId = kWindowId;
  d.title = "probe";
  d.clientSize = {64, 48};
  d.outerSize = {67, 74};
  d.controls = std::move(controls);
  return d;
}

}  // namespace probe
