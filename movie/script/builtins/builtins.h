#pragma once
// The built-in objects, a family a file. The interpreter's core knows none of them: the Vm and
// the engine call the two installers below, defined in install.cpp.

#include <cstdint>

#include "movie/script/engine.h"
#include "movie/script/vm.h"

namespace movie::script {

void InstallObjectBuiltins(Vm& vm);
void InstallFunctionBuiltins(Vm& vm);
void InstallArrayBuiltins(Vm& vm);
void InstallStringBuiltins(Vm& vm);
void InstallNumberBuiltins(Vm& vm);  // Number, Boolean, Math
void InstallGlobalFunctions(Vm& vm);
void InstallErrorBuiltins(Vm& vm);
void InstallMiscBuiltins(Vm& vm);
void InstallGeomBuiltins(Vm& vm);
void InstallXmlBuiltins(Vm& vm);  // XML, XMLNode
void InstallFilterBuiltins(Vm& vm);  // flash.filters, after flash.geom
void InstallRectangleBuiltins(Vm& vm);  // flash.geom.Rectangle
void InstallBitmapDataBuiltins(Vm& vm);  // flash.display.BitmapData
// A flash.geom.Point or Rectangle, made as `new` makes them.
Value NewGeomPoint(Vm& vm, double x, double y);
Value NewGeomRectangle(Vm& vm, double x, double y, double width, double height);
void InstallAsNative(Vm& vm);  // after the global functions it hands out

void InstallMovieClipBuiltins(Vm& vm, ScriptEngine& engine);
void InstallColorBuiltins(Vm& vm);
void InstallSoundBuiltins(Vm& vm);
void InstallDrawingBuiltins(Vm& vm, Object* clipProto);
// TextField, TextFormat and Selection; after the MovieClip ones (createTextField joins them).
void InstallTextFieldBuiltins(Vm& vm);
// The Button class: its prototype is the one button instances get.
void InstallButtonBuiltins(Vm& vm);
// The tabIndex accessors of clips and buttons, on `proto` with the property flags `flags`.
void DefineTabIndex(Vm& vm, Object* proto, uint32_t flags);

}  // namespace movie::script
