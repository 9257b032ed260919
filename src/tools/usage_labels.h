#pragma once

class QLabel;

// The CPU and memory labels change their number every second. Each keeps the
// width of the longest text a reading can give, so the status bar does not
// jitter while the numbers change.
void keep_width_steady(QLabel *label);
