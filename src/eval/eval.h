// SPDX-License-Identifier: GPL-3.0-or-later
// eval: the static evaluation of the one position, seen from the side to move, and the personality that
// weights it. Owns `evalScratch`, the working record the term families share within one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/score.h"

#include "eval/params.h"
#include "eval/personality.h"
#include "eval/tuned.h"

// -- codes and records --------------------------------------------------------------------------------------

// No static value reaches the mate scores.
constexpr int EvalLimit = MateRange - 1;

// The evaluation term by term, as the `trace` command shows it: what each term gives each colour (a debit
// as a negative credit). The terms of a position decided by a special rule are all zero.
enum EvalTerm {
    TermMaterial,       // material with its corrections for few pieces, knights and a big army
    TermBishopPair,
    TermPawnCount,      // bishops gain and knights lose as the colour's pawns come off
    TermTrading,        // the side ahead gains by trading pieces and keeping pawns
    TermKingActivity,   // the king's square, counting more as the enemy's pieces come off
    TermPawnStructure,  // doubled, isolated, backward and blocked pawns and their neighbours
    TermPassedPawns,    // passed and candidate pawns, their support, kings, rooks and blockers
    TermPieces,         // placement, files, outposts, the seventh rank, trapped and blocked pieces
    TermDevelopment,    // pieces at home, the queen out early
    TermBishopPawns,    // bishops on the shade of their own central pawns
    TermThreats,        // the side to move's pieces under attack
    TermKingSafety,     // shelter, storm, flight squares and the pressure of the enemy pieces
    EvalTermCount
};
struct EvalTrace {
    int terms[EvalTermCount][2];  // [term][White, Black]
    int sum;                      // the terms' total for the side to move
    const char* rule;             // the special rule that decided the value, or nullptr
    const char* scaling;          // how the thin-ending rule scaled the sum, or nullptr
    int network;                  // the network's value, special rules aside
    bool networkInUse;            // evaluate() asks the network (the rules still decide their endings)
    int value;                    // what evaluate() returns
};

// Overwritten by every evaluate(); colour-indexed fields hold White first. The pawn-file arrays are indexed
// by file + 1, and entries 0 and 9 always hold the "none" value, so the a- and h-files see an empty
// neighbour file.
struct EvalScratch {
    int pieceCount[2][6];            // per colour and type, slots 1..15 (the King entries are unused)
    std::uint32_t pieceBits[2][6];   // attack-map bits of those pieces
    int minorCount[2];               // bishops + knights
    int majorCount[2];               // queens + rooks
    std::uint32_t minorBits[2];
    int bonus[2];                    // positional credit of each colour
    int penalty[2];                  // positional debit of each colour
    int whiteRear[10];               // highest row of a White pawn on the file; 0 = none
    int blackRear[10];               // lowest row of a Black pawn; 7 = none
    int whiteFront[10];              // lowest row of a White pawn; 7 = none
    int blackFront[10];              // highest row of a Black pawn; 0 = none
    std::uint8_t passedFiles[2];     // bit 0x80 >> file for each file with a passed pawn
    int kingLines[2];                // line and proximity attacks of the colour on the enemy king
    int kingTropism[2];              // closeness of the colour's pieces to the enemy king
    int kingGuard[2];                // closeness of the colour's pieces to their own king
    int undeveloped[2];
    int threatTop[2];
    int threatSecond[2];
    EvalTrace* trace;                // set during evaluateTraced only: the terms are recorded there too
};

// -- state owned here ---------------------------------------------------------------------------------------

extern constinit thread_local EvalScratch evalScratch;

// -- operations ---------------------------------------------------------------------------------------------

// The value of the position in centipawns for the side to move, within +-EvalLimit. Writes only
// evalScratch and the pawn hash.
int evaluate();
// The same value, with every term recorded in `trace`.
int evaluateTraced(EvalTrace& trace);
// Records `credit` to `colour` under `term` when a trace is being taken.
inline void traceTerm(EvalScratch& e, int term, int colour, int credit) {
    if (e.trace != nullptr) e.trace->terms[term][colour] += credit;
}

// The term families evaluate() calls, in this order and only where it says; each adds to the scratch.
void evaluatePawns();       // pawn-file arrays, then the pawn structure from the pawn hash or computed
void evaluatePassers();     // passed-pawn terms that depend on kings, rooks and the side to move
void evaluatePieces();      // piece placement, threats, and the king-attack inputs
void evaluateKingSafety();  // shelter, storm, flight squares and pressure, per king

// King and pawn against king: the value for the side to move, and for the owner of the pawn on `square`.
int kpkProbe();
int evaluateKpk(int square);

// The evaluation network (its records: eval/nnue.h). The program carries a compiled-in network, put in force
// when the network is first needed; a network file can replace it. None of these may run during a search.
// Loading: false, with `why` naming what is wrong, and the network in force stays.
bool loadNetworkFile(const char* path, std::string& why);
bool loadNetworkBytes(const unsigned char* bytes, std::size_t size, std::string& why);
void useDefaultNetwork();  // the compiled-in network
// Off at start-up. On, evaluate() gives the network's value, except in the endings the special rules
// settle (bare kings, king and pawn against king, too little material to win, knights without pawns);
// the classic engine evaluates by hand whatever the switch says.
void setNetworkEnabled(bool on);
bool networkEnabled();  // the switch
bool networkInUse();    // the switch is on and the classic engine is not in force
// "compiled-in network: 768 -> 2x32 -> 1, CReLU, QA 255, QB 64, SCALE 400, checksum ...", where a file's
// network begins "network PATH: ".
std::string networkDescription();
// The network's value of the position for the side to move, within +-EvalLimit, no special rules.
int networkEvaluate();
