// The test mains end the global pool's threads before the application object
// goes, as a careful application does before it returns from main.
#pragma once

#include <QThreadPool>

namespace Gavlin_test {

// The pool's threads end while the application is still whole, so what each
// keeps for its thread (a kept network manager, its access manager's HTTP
// thread) is released before Qt's own teardown. Ended inside the
// application's destructor, as they are otherwise, Qt now and then left a
// few of its network objects behind, which the leak check reports.
inline void end_pool_threads() { QThreadPool::globalInstance()->waitForDone(); }

} // namespace Gavlin_test
