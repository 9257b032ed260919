#pragma once

// Style sheets give a text field's placeholder the colour of its text, so an
// empty field looks filled in. From the first call on, every text field of
// the program gets a muted, still readable placeholder colour whenever a
// sheet sets its palette.
void keep_placeholders_readable();
