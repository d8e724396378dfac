// CTIAPI.exe of the sample payload: a stand-in for the telephony companion
// program of the Velmora fax application. The setup program only writes it to
// disk; it is never started by the installer. Starting it by hand shows what
// it is and ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    MessageBoxA(nullptr,
                "This is the Velmora telephony companion program of the sample payload.\n\n"
                "It takes the place of the program that connects Velmora to telephony "
                "devices in a full release, and has nothing to do.",
                "Velmora Telephony Companion", MB_OK | MB_ICONINFORMATION);
    return 0;
}
