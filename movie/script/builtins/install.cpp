/*
 * Builds the script environment in two stages. InstallBuiltins creates the root prototypes and the
 * global object, then runs the library installers, which add to them. InstallPlayerBuiltins adds
 * the classes tied to the player.
 */
#include "movie/script/builtins/builtins.h"

namespace movie::script {

void Vm::InstallBuiltins() {
    // Must come first, as the function and array prototypes link to it.
    objectProto_ = Allocate(ObjectKind::Plain, nullptr);
    functionProto_ = Allocate(ObjectKind::Plain, objectProto_);
    global_ = Allocate(ObjectKind::Plain, nullptr);  // _global inherits nothing
    arrayProto_ = Allocate(ObjectKind::Array, objectProto_);
    arrayProto_->primitive = Value::Number(0);
    InstallObjectBuiltins(*this);
    InstallFunctionBuiltins(*this);
    InstallArrayBuiltins(*this);
    InstallStringBuiltins(*this);
    InstallNumberBuiltins(*this);
    InstallGlobalFunctions(*this);
    InstallErrorBuiltins(*this);
    InstallMiscBuiltins(*this);
    InstallGeomBuiltins(*this);
    InstallXmlBuiltins(*this);
    InstallFilterBuiltins(*this);
    InstallRectangleBuiltins(*this);
    InstallBitmapDataBuiltins(*this);
    InstallAsNative(*this);
}

void InstallPlayerBuiltins(Vm& vm, ScriptEngine& engine) {
    InstallMovieClipBuiltins(vm, engine);
    InstallTextFieldBuiltins(vm);
    InstallColorBuiltins(vm);
    InstallSoundBuiltins(vm);
    InstallButtonBuiltins(vm);
    // ClipProto is set by InstallMovieClipBuiltins, so that call has to stay ahead of this one.
    InstallDrawingBuiltins(vm, vm.ClipProto());
}

}  // namespace movie::script
