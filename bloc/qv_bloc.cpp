/*
 * Rethrows a captured failure to read the stack trace it carries.
 */
#include "bloc/qv_bloc.h"

namespace lirva::bloc {

QString stackTraceOf(const std::exception_ptr &error) {
    // Rethrowing a null exception_ptr is undefined behaviour.
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const utils::BaseException &e) {
        return e.stackTrace();
    } catch (...) {
        return {};
    }
}

} // namespace lirva::bloc
