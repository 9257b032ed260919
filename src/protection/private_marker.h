#pragma once

class QMainWindow;

// Makes a private window recognisable at a glance: a "Private" badge at the
// end of its toolbar and a purple accent line under the toolbar.
void mark_as_private(QMainWindow *window);
