/*
 * Sets up a piece record, with its start square as history entry 0.
 */
#include "board/chesspiece.h"

void ChessPiece::place(int32_t type, int32_t pos) {
    if (!isSquareInRange(pos)) return;
    m_type = type;
    m_curPos = pos;
    m_pos[0] = pos;
    m_serial[0] = 0;
    m_alive = true;
}
