#pragma once
// The program functions of scripts: the 90 heads registered with the engine
// after its own libraries, and the five handlers that answer them. Handlers
// work on the drawing window of the running script (ScriptHost::RunWindow).

#include "script/engine/IfPasScript.h"

#include <cstdint>
#include <string>

namespace korvo {

// The caption of the script's message boxes and prompts.
inline constexpr const char* kScriptCaption = "ZentoＣＡＤスクリプター";

enum class ScriptGroup : std::uint8_t { String, Math, Draw, Query, Dialog };

struct ScriptDeclaration {
  ScriptGroup group;
  const char* head;
};
inline constexpr int kScriptDeclarationCount = 90;
// The heads in registration order.
extern const ScriptDeclaration ScriptDeclarations[kScriptDeclarationCount];

// The engine's unit event: for "SYSTEM" the five libraries, then the 90 heads.
// Answers 1 for every name.
std::uint16_t ScriptRegisterSystem(TIfPasScript& engine, const std::string& unitName);

std::uint16_t ScriptStringProc(TIfPasScript& engine, void* id, const TIfProcRec& proc, TIfVariant* result,
                               TIfList& args);
std::uint16_t ScriptMathProc(TIfPasScript& engine, void* id, const TIfProcRec& proc, TIfVariant* result,
                             TIfList& args);
std::uint16_t ScriptDrawProc(TIfPasScript& engine, void* id, const TIfProcRec& proc, TIfVariant* result,
                             TIfList& args);
std::uint16_t ScriptQueryProc(TIfPasScript& engine, void* id, const TIfProcRec& proc, TIfVariant* result,
                              TIfList& args);
std::uint16_t ScriptDialogProc(TIfPasScript& engine, void* id, const TIfProcRec& proc, TIfVariant* result,
                               TIfList& args);

// Seeds the generator of Random (tests give a fixed seed).
void SeedScriptRandom(std::uint32_t seed);

}  // namespace korvo
