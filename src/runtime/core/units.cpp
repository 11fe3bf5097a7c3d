/*
 * Keeps control types in a map by name; lookup takes a string view without building a string.
 */
#include "runtime/core/units.h"

#include "runtime/core/control.h"

namespace rt {

void ControlRegistry::Register(ControlType type) {
  // Copied first, because the same call moves the type away.
  std::string name = type.name;
  types_.insert_or_assign(std::move(name), std::move(type));
}

const ControlType* ControlRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

}  // namespace rt
