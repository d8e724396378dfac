// Run-time binding of winspool.drv.
#include "spooler_api.h"

namespace
{
VLM_DLL_TABLE_LOADER(SpoolerApi, "winspool.drv", VLM_SPOOLER_FUNCTIONS)
} // namespace

const SpoolerApi &Spooler()
{
    return *BindSpoolerApi(false);
}
