#pragma once
// TextFormat objects: how a TextFormat reads and writes as a script object.

#include "movie/script/text_field.h"
#include "movie/script/vm.h"

namespace movie::script {

Object* NewTextFormatObject(Vm& vm, const TextFormat& format);
// The members the object sets; null and undefined ones are left out.
TextFormat ReadTextFormatObject(Vm& vm, Object* object);
void InstallTextFormatBuiltins(Vm& vm);

}  // namespace movie::script
