// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What keeps the program painting and answering when its address space runs
// short (ulimit -v), as it does while a large file takes what is left.

// Every thread allocates from the one heap of the process. The C library
// would give each thread that allocates a heap of its own, reserving 64 MB of
// address space for it; the program's threads other than the main one (the
// toolkit's, and the painting threads below) allocate next to nothing, and
// those reservations would take room that a large file needs. Called before
// any thread starts.
void allocateFromOneHeap();

// Qt's raster painting splits a large fill, an image conversion or a smooth
// scaling into parts, hands them to the global thread pool and waits for
// every part. The pool makes its threads as it needs them and lets an idle
// one end after a while; a thread that cannot be made (no address space left
// for its stack, as when a large file has just taken the memory) keeps its
// part for good, and the painting, and with it the program, waits forever.
//
// So the pool's threads are made once, at start-up, while there is memory
// for them, and kept for the program's life; the pool is held to that many
// and never makes another. Painting then needs no new thread, however little
// memory is left. They are few: each keeps the address space of its stack,
// and a window-sized fill gains little from more parts. Called once the
// application exists.
void keepPaintingThreads();

// A window's image, which it is painted into, is made again when the window
// changes size; one that could not be made, as a large load took the memory
// meanwhile, leaves the window unpainted (black) until its size changes.
// Makes the image again for each shown window that lost it, and repaints it:
// called once such a task has let the memory go.
void restoreLostWindowImages();
