#pragma once

#include <QLockFile>
#include <QString>

// One browser per profile: two on the same folders would write the same
// databases and session over each other. The lock is a file in the app data
// folder holding the browser's process id; a browser that crashed leaves it
// behind, and since that process no longer runs, the next start takes it.
class ProfileLock
{
public:
    ProfileLock();

    // False, with the reason, while another browser holds the profile.
    bool take(QString *problem);

private:
    QLockFile lock;
};
