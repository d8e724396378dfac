// Control of the modem emulator over its local TCP control port.
#include "modemctl.h"

#include "windriver.h"

#include <winsock.h>

#include <cstdlib>

// Each command travels over its own TCP connection to the loopback port given in
// VLM_MODEM_CONTROL: one line out, one line back. The modem functions at the end only build a
// command for ModemControl, so their failures arrive as its DriverError. A variable that is set
// but empty counts as no emulator.
bool ModemEmulatorAvailable()
{
    const char *psz = getenv("VLM_MODEM_CONTROL");
    return psz && *psz;
}

std::string ModemControl(const std::string &line)
{
    // Winsock is started once and stays up; after a failed start the flag is still false, so the
    // next call tries again.
    static bool s_bStarted = false;
    if (!s_bStarted) {
        WSADATA wsa;
        if (WSAStartup(MAKEWORD(1, 1), &wsa) != 0)
            throw DriverError("WSAStartup failed");
        s_bStarted = true;
    }
    if (!ModemEmulatorAvailable())
        throw DriverError("no modem emulator: run the test through with_modems.sh");
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(u_short(atoi(getenv("VLM_MODEM_CONTROL"))));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET || connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        throw DriverError("cannot reach the modem emulator");
    }
    std::string out = line + "\n";
    send(s, out.data(), int(out.size()), 0);
    std::string reply;
    char c;
    // A closed connection also ends the reply; if nothing came, the OK test below fails.
    while (recv(s, &c, 1, 0) == 1 && c != '\n')
        reply += c;
    closesocket(s);
    if (reply.rfind("OK", 0) != 0)
        throw DriverError("modem emulator: " + line + " -> " + reply);
    // Drops "OK" and the separator: "OK ATZ" gives "ATZ", a bare "OK" an empty string.
    return reply.size() > 3 ? reply.substr(3) : "";
}

void MapModem(unsigned nPort, const std::string &options)
{
    ModemControl("MAP " + std::to_string(nPort) + " " + options);
}

void UnmapModem(unsigned nPort)
{
    ModemControl("UNMAP " + std::to_string(nPort));
}

void ResetModems()
{
    ModemControl("RESET");
}

std::string ModemReceived(unsigned nPort)
{
    return ModemControl("LOG " + std::to_string(nPort));
}
