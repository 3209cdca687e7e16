#pragma once
// IObserver: told once per frame by the FrameClock it is registered with.
#include "ZExport.h"

class ZAVEX_API IObserver
{
public:
    IObserver() = default;
    IObserver(const IObserver&) = default;
    IObserver& operator=(const IObserver&) = default;

    /* 0 */ virtual ~IObserver();
    /* 1 */ virtual void Notify() = 0;
};
