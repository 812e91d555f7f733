// Standard input, output and error, as a launcher or a service may leave them: closed.
#pragma once

// Opens /dev/null on whichever of descriptors 0, 1 and 2 came closed. Call first thing in
// main: a descriptor the program opens later (its socket to the guardian, an X
// connection) must not land on 0 to 2, where a write meant for standard error would go
// into it.
void openStandardStreams();
