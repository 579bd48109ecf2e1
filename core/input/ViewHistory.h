#pragma once
// The view history of a drawing window (undo and redo rings of 32 views), its
// five stored views, and the view sub-functions: move the view centre, zoom to
// a window, set a local origin.

#include <cstdint>

namespace korvo {

class TChildForm;

// Records the current view before a change; the oldest of 32 is dropped.
void PushViewState(TChildForm* window);
void UndoView(TChildForm* window);
void RedoView(TChildForm* window);
// Stores the current view in slot n (0-4), or restores slot n. A stored view
// that is not usable (not finite, scale outside the legal range) is brought
// within range before use.
void SaveOrRestoreView(TChildForm* window, int n, bool store);

// Sub-functions 16, 17 and 18.
void CmdViewCenter(TChildForm* window, int event);
void CmdZoomWindow(TChildForm* window, int event);
void CmdLocalOrigin(TChildForm* window, int event);

}  // namespace korvo
