// In the browser the program has no file name: the page is named for it.
#include "platform/process/program_name.h"

const char* programName() {
    return "disctrail";
}
