// The setup driver's side of the platform's flash engine: finding it, storing our operations in it, and naming the
// image that it is to program.
#pragma once

#include "platform/UpdateEngine.h"

// Null while no engine is installed.
UpdateEngineProtocol* FindUpdateEngine();
// Stores the operations through which the engine shows its boxes, its progress and our strings.
void ConnectUpdateEngine(UpdateEngineProtocol& engine);
// The data fields that Program works on. The pointers must outlive the call of Program.
void NameEngineImage(UpdateEngineProtocol& engine, u8* image, const char16_t* title, const char16_t* path, u16 flags);
