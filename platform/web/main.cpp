// disctrail in a web page. The page is the process: it has no standard streams to
// reopen, no signals to close it and no desktop mode to give back, so the demonstration
// is all there is. The page's script starts it and hears how it ended.
#include "demo/driver.h"

int main() {
    runDemo();
}
