// A test that stops moving is ended with a word on where it stood, well
// before the test runner's own bound, which kills it without one.
#pragma once

#include <chrono>

namespace e2e {

// Starts, once per process, a watch that ends the process with a report (the
// test, the calling thread's stack, and each process below this one with its
// state and where it waits in the kernel) once a single test has run for
// longer than limit. Call it from the thread that runs the tests.
void ReportHangsAfter(std::chrono::seconds limit);

}  // namespace e2e
