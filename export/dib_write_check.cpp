/*
 * Reduces a write's outcome to one flag.
 */
#include "export/dib.h"

namespace rf {

void cDib::WriteFailed(int32_t result, int32_t requested, int32_t written, int16_t &failed)
{
    // A short count fails even with nonzero result.
    failed = (result != 0 && written == requested) ? int16_t(0) : int16_t(-1);
}

} // namespace rf
