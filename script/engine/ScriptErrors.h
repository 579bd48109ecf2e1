#pragma once
// Error codes of the script engine. Codes below 256 are reported while a script
// is compiled, codes from 32768 up while it runs. The texts are ErrorToString's.

#include <cstdint>
#include <string>

namespace korvo {

enum ScriptErrorCode : std::uint16_t {
  kErrNone = 0,
  kErrNotReadable = 1,
  kErrNotWritable = 2,
  kErrUnknownIdentifier = 3,
  kErrUnknownIdentifier2 = 4,
  kErrSemicolonExpected = 5,
  kErrBeginExpected = 6,
  kErrDuplicateIdentifier = 7,
  kErrUnexpectedEof = 8,
  kErrColonExpected = 9,
  kErrSyntax = 10,
  kErrBadString = 11,
  kErrStatement = 12,
  kErrBadAssignment = 13,
  kErrTypeMismatch = 14,
  kErrBadOperator = 15,
  kErrBracketOpen = 16,
  kErrBracketClosed = 17,
  kErrAssignToConst = 18,
  kErrCommaExpected = 19,
  kErrThenExpected = 20,
  kErrOutOfScope = 21,
  kErrBadParameters = 22,
  kErrToExpected = 23,
  kErrDoExpected = 24,
  kErrOfExpected = 25,
  kErrEndExpected = 26,
  kErrBlockOpen = 27,
  kErrBlockClosed = 28,
  kErrConstExpected = 29,
  kErrIsExpected = 30,
  kErrIntegerExpected = 31,
  kErrCloseParenExpected = 32,
  kErrUntilExpected = 33,
  kErrUnknownClass = 34,
  kErrClassMismatch = 35,
  kErrNoOverride = 36,
  kErrBadForward = 37,
  kErrConstructorExpected = 38,
  kErrNoAncestor = 39,
  kErrPropertyInaccessible = 40,
  kErrObjectExpected = 41,
  kErrBadComment = 42,
  kErrBadChar = 43,
  kErrExceptExpected = 44,
  kErrStringExpected = 45,
  // The stop code the host's per-statement event answers; never shown as a text.
  kErrStopped = 255,
  kErrUnitNotFound = 32768,
  kErrClassNotCreated = 32769,
  kErrOutOfRange = 32770,
  kErrDivByZero = 32771,
  kErrNotSupported = 32772,
  kErrEmpty = 32773,
  kErrClassFreed = 32774,
  kErrClassAssign = 32775,
  kErrNilVariant = 32776,
  kErrRunTime = 32777,
  kErrOutOfMemory = 32778,
};

// The message of an engine error, UTF-8. The parameter is the engine's text
// for the error (GetErrorString), which holds script bytes (Shift-JIS): the
// caller converts it to UTF-8 before passing it in.
std::string ErrorToString(std::uint16_t code, const std::string& parameter);

}  // namespace korvo
