/*
 * Deletes a window through its virtual destructor, with a static entry that tolerates null.
 */
#include "render/ZRenderWindow.h"

ZRenderWindow::~ZRenderWindow() = default;

void ZRenderWindow::Release()
{
    delete this;
}

void ZRenderWindow::Release(ZRenderWindow* window)
{
    if (window)
        window->Release();
}

void ZRenderWindow::Reserved2() {}
void ZRenderWindow::Reserved5() {}
