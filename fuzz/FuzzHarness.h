#pragma once
// What every fuzz target shares: the application under the offscreen
// platform with the program's default settings in a program folder of its
// own, one drawing window kept for the whole run and emptied before each
// input, the input written to a file where a reader takes a path, and the
// outputs a read drawing is sent through, so that a fault past the reader
// shows too.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvo {

class TCADPanel;
class TChildForm;
class TDrawing;

namespace fuzz {

// Starts the application once (from LLVMFuzzerInitialize).
void Start(int* argc, char*** argv);

// The program folder of the run, ending in '/'.
const std::string& Folder();

// The drawing window, emptied (page 0 set up, nothing imported yet, no boxes
// recorded) for the next input.
TChildForm* FreshWindow();

// The viewer panel of the open dialogs' previews, emptied.
TCADPanel& Panel();
// Fits the panel's records into it and paints them, as a preview shows them.
void PaintPanel();

// Puts the program's default settings and the run's folders back.
void RestoreSettings();

// Writes the bytes to the file below the program folder; its path.
std::string WriteInput(const std::string& relative, std::string_view bytes);

// The bytes of libFuzzer's input.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A few elements of every figure, a dimension, a note and a symbol insert.
void AddSampleElements(TDrawing* drawing);

// Fills a drawing of its own as `korvo --convert` does, in a store of the
// converter's for an input of fileBytes (ConverterCapacity), or of the
// elements an input knows it needs (0: not known) where that is less; the
// outputs are not sent it.
void FillAsConverter(const std::function<bool(TChildForm*)>& fill, std::uint64_t fileBytes,
                     std::int64_t elements = 0);

// The most pieces of a drawing SendToOutputs sends (the store of the readers
// is the program's own, of 320,000): an element is one, a curve record a piece
// for each chord of its points.
inline constexpr std::int64_t kOutputPieces = 20000;

// Sends the window's drawing, its first elements up to kOutputPieces, through
// the painters of the screen and the printer, the DXF, BMI and BMW writers and
// a plot file of one command set.
void SendToOutputs(TChildForm* window);

}  // namespace fuzz
}  // namespace korvo
