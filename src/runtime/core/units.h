// Units: how the platform names controls and how control types plug into it.
//
// A control is named by its UnitRef: the form's window id (e.g. 0x52010001) and the control id
// inside it. Every control type talks to the platform through the requests numbered below; the
// platform keeps the eight common properties (0 to 7) of every control itself and hands a type
// only its own properties, re-numbered from 0 (own index = property index - 8).
//
// Control types are registered by name in a ControlRegistry (the runtime holds one); the window
// loader creates each control of a form through its type's factory (request 1).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/property_value.h"
#include "runtime/base/geometry.h"

namespace rt {

class Control;
class Window;

struct UnitRef {
  std::uint32_t window = 0;   // the form's window id
  std::uint32_t control = 0;  // the control id; 0 names the window itself
  bool operator==(const UnitRef&) const = default;
  auto operator<=>(const UnitRef&) const = default;
};

// The requests a control type answers, by number.
enum class Request : int {
  Create = 1,            // ControlType::create
  PropertyEnabled = 2,   // Control::PropertyEnabled
  EditCustomData = 3,    // Control::EditCustomData
  SetProperty = 4,       // Control::SetOwnProperty
  AllData = 5,           // Control::AllData
  GetProperty = 6,       // Control::GetOwnProperty
  ConvertTexts = 9,      // ControlType::convertTexts
};

// The common properties the platform keeps for every control, by index.
enum CommonProperty : int {
  kPropLeft = 0,
  kPropTop = 1,
  kPropWidth = 2,
  kPropHeight = 3,
  kPropTag = 4,           // text
  kPropVisible = 5,       // integer, non-zero = visible
  kPropDisable = 6,       // integer, non-zero = disabled
  kPropMousePointer = 7,  // empty / 4-byte standard id / cursor-file bytes (cursors.h)
  kFirstOwnProperty = 8,
};

// Everything request 1 (create) receives. A factory passes it on to the Control constructor.
struct ControlInit {
  Window* window = nullptr;                   // the window the control lives in
  UnitRef unit;                               // its name
  Rect bounds;                                // window client pixels
  std::span<const std::uint8_t> storedData;   // the type's own stored form (may be empty)
  bool designMode = false;                    // always false in the game
};

// A text-conversion callback for request 9: returns the converted text.
using TextConverter = std::function<std::string(std::string_view)>;

struct ControlType {
  std::string name;  // e.g. "CartoonBox"
  // Request 1: the control, or null when the stored data is refused or creation fails.
  std::function<std::unique_ptr<Control>(const ControlInit&)> create;
  // Request 9 (optional): the stored data with its texts passed through the converter;
  // nothing when the data is refused. Absent: the type has no texts to convert.
  std::function<std::optional<Bytes>(std::span<const std::uint8_t>, const TextConverter&)>
      convertTexts = {};
};

// Control types by name. Registering a name again replaces the earlier type.
class ControlRegistry {
 public:
  void Register(ControlType type);
  // The type of that name, or null.
  const ControlType* Find(std::string_view name) const;

 private:
  std::map<std::string, ControlType, std::less<>> types_;
};

}  // namespace rt
