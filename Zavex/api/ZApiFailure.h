#pragma once
// No exception crosses the flat C API. Each function's body is a function-try-block whose catch-all
// handler ends in ZApiFailure: the exception being handled goes to the error log with the function's name,
// and the function answers its failure value (E_FAIL for a status, false, null, 0, or what its declaration
// names). Call it only inside a catch handler.

// Logs the exception being handled (its what() when it is a std::exception); never throws.
void ZApiLogException(const char* function) noexcept;

// Logs as above and hands back the failure value for the caller to return.
template <typename Result> Result ZApiFailure(const char* function, Result failure) noexcept
{
    ZApiLogException(function);
    return failure;
}

// The same for a function without a result.
inline void ZApiFailure(const char* function) noexcept
{
    ZApiLogException(function);
}
