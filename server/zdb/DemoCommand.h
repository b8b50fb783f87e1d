#pragma once
// zdb demo --db FILE [--scale S] [--seed N] [--replace]
#include <QStringList>

namespace zelto::zdb {

// Runs the demo command on the program's arguments (argv[1] is "demo");
// returns the exit status: 0 done, 1 failed, 2 bad usage.
int runDemo(const QStringList& arguments);

} // namespace zelto::zdb
