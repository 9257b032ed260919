#pragma once

// The "VPN" switch: whether the process takes its proxy from the system's
// configuration. Qt Network's setting is process-wide and the web engine
// follows it. Nothing is stored and no tunnel is opened.
class VPNManager
{
public:
    // Stops using the system proxy configuration.
    bool connect();
    // Uses the system proxy configuration again.
    bool disconnect();

    bool is_active = false;
};
