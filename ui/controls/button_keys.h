#pragma once

class QAbstractButton;

// Enter and keypad Enter press a push button that has the focus, as they do on Windows, where
// the window comes from; Space still does as well. Installed on each of the window's buttons.
void PressOnEnter(QAbstractButton* button);
