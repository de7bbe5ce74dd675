#pragma once

// The desktop's style, with the mnemonic letters of captions underlined only where the platform
// shows them on demand: the Alt shortcuts work everywhere, and the captions look as drawn.
// Safe to call more than once.
void UseAppStyle();
