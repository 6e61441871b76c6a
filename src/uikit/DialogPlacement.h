#pragma once

class QWidget;

// Puts a window in the middle of the screen it is on, whatever its parent.
void CentreOnDesktop(QWidget &window);
