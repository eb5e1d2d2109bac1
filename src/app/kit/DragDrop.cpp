/*
 * Returns the one process-wide DragDrop, created on first use.
 */
#include "app/kit/DragDrop.hpp"

DragDrop& DragDrop::get() {
    static DragDrop instance;
    return instance;
}
