#pragma once

class QAbstractButton;

// Enter and keypad Enter press a push button that has the focus, as they do on Windows, where
// the window comes from: on every key-down, so a held Enter presses again at the keyboard's repeat
// rate, as a Windows dialog key does. Space presses once, as it comes up (the button's own way,
// which Windows shares). Installed on each of the window's buttons.
void PressOnEnter(QAbstractButton* button);
