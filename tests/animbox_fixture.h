// A headless window holding one animation box and a few object templates, for the box's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animbox/box_commands.h"
#include "animbox/cartoon_box.h"
#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"
#include "sprite/cartoon_object.h"
#include "sprite/cartoon_object_data.h"
#include "box_pictures.h"

namespace boxtest {

inline constexpr std::uint32_t kWindowId = 0x52010001;
inline constexpr std::uint32_t kBoxId = 0x16010002;
inline constexpr rt::UnitRef kBox{kWindowId, kBoxId};
// Template i has the control id kFirstTemplateId + i.
inline constexpr std::uint32_t kFirstTemplateId = 0x16010010;
inline constexpr rt::UnitRef TemplateRef(int i) {
  return {kWindowId, kFirstTemplateId + static_cast<std::uint32_t>(i)};
}

// The box's window: a 200 x 150 box at (0, 0), one hidden template per entry of `templates`,
// then `extra` controls of types that `registerMore` adds; on the virtual clock unless the
// options say otherwise.
class BoxWindow {
 public:
  explicit BoxWindow(std::vector<sprite::CartoonObjectData> templates = {},
                     std::vector<rt::ControlDescription> extra = {},
                     const std::function<void(rt::Runtime&)>& registerMore = nullptr,
                     const rt::HeadlessBackend::Options& options = {})
      : backend(options) {
    animbox::RegisterCartoonBoxType(runtime.controlTypes());
    sprite::RegisterCartoonObjectType(runtime.controlTypes());
    if (registerMore) registerMore(runtime);
    rt::WindowDescription d;
    d.windowId = kWindowId;
    d.title = "box";
    d.clientSize = {200, 150};
    d.outerSize = {203, 176};
    d.musicPlayCount = 2;  // no music
    rt::ControlDescription field;
    field.typeName = animbox::kCartoonBoxTypeName;
    field.controlId = kBoxId;
    field.bounds = {0, 0, 200, 150};
    d.controls.push_back(field);
    for (std::size_t i = 0; i < templates.size(); ++i) {
      rt::ControlDescription t;
      t.typeName = sprite::kCartoonObjectTypeName;
      t.controlId = kFirstTemplateId + static_cast<std::uint32_t>(i);
      t.bounds = {0, 0, 10, 10};
      t.visible = false;
      t.storedData = sprite::WriteCartoonObjectData(templates[i]);
      d.controls.push_back(t);
    }
    for (rt::ControlDescription& c : extra) d.controls.push_back(std::move(c));
    window = runtime.LoadWindow(d);
    if (window != nullptr) box = animbox::FindCartoonBox(runtime, kBox);
  }

  const sprite::CartoonObject* Template(int i) const {
    return sprite::FindCartoonObject(runtime, TemplateRef(i));
  }
  // Binds a handler to one of the box's events.
  void OnBoxEvent(std::int32_t index, rt::EventHandler handler) {
    runtime.Bind(kWindowId, {kBoxId, index, std::move(handler)});
  }
  std::vector<rt::RecordingSound::PlayRecord> plays() {
    return backend.recordingSound().plays();
  }

  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};
  rt::Window* window = nullptr;
  animbox::CartoonBox* box = nullptr;
};

}  // namespace boxtest
