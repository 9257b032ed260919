#pragma once

// Names the settings stores and the data folders are derived from; set once,
// right after the application object exists.
void set_application_identity();
