/*
 * A per-thread stack: construction makes a transaction current and destruction restores the
 * enclosing one, so nested transactions must be destroyed in reverse order.
 */
#include "platform/photos/ChangeTransaction.h"

namespace photos {

namespace {
thread_local ChangeTransaction* t_current = nullptr;
}

ChangeTransaction::ChangeTransaction() : m_enclosing(t_current) { t_current = this; }

ChangeTransaction::~ChangeTransaction() { t_current = m_enclosing; }

ChangeTransaction* ChangeTransaction::current() { return t_current; }

}
