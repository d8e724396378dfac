// Run-time binding of wsock32.dll.
#include "winsock_api.h"

namespace
{
VLM_DLL_TABLE_LOADER(WinsockApi, "wsock32.dll", VLM_WINSOCK_FUNCTIONS)
} // namespace

const WinsockApi *LoadWinsock()
{
    return BindWinsockApi(true);
}
