#pragma once
// The unqualified name of a type, as written in the code ("SoundController").
#include <string>
#include <typeinfo>

namespace quorvale {

std::string DemangledTypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
    return DemangledTypeName(typeid(T));
}

}  // namespace quorvale
