#pragma once

#include <cstdint>

class Searcher;

// Stands in for the search of every node at one ply below the root: the parallel
// search walks the plies above it (TreeWalk with a hook) and hands each node at
// that ply, in the walk's order, to the hook.
class SubtreeHook {
  public:
    explicit SubtreeHook(uint32_t ply) : m_ply(ply) {}
    uint32_t ply() const { return m_ply; }

    // The node the searcher's position has reached at ply(), with the search's
    // contract for a node below the root: its value, the line arrays from ply() on,
    // the king flag.
    virtual int32_t subtree(Searcher& searcher, bool& kingCaptured) = 0;
    // True once the hook takes no more nodes: the walk then unwinds at once, taking
    // back its moves, as after a stop, though nothing stopped the search.
    virtual bool walkEnded() const { return false; }

  protected:
    ~SubtreeHook() = default;

  private:
    uint32_t m_ply;
};
