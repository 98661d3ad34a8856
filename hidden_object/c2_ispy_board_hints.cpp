// C2ISpyBoard's hint requests: what a hint button, the hint key or a picked task turns into
// (a claw over the object, a claw or arrow towards another location, or a text in the bubble).

#include "hidden_object/c2_ispy_board.h"

#include "hidden_object/hints.h"

void C2ISpyBoard::onHintRequested(const std::string& /*kind*/) {}

int C2ISpyBoard::useHint(const std::string& /*kind*/, float /*unused*/, bool /*restart*/) { return 0; }

bool C2ISpyBoard::onTaskPicked(const std::string& /*taskName*/, const std::string& /*hintKind*/, bool /*restart*/) {
    return true;
}

int C2ISpyBoard::requestHint(ispy::Object* /*target*/, const std::string& /*kind*/, bool /*restart*/) { return 0; }

bool C2ISpyBoard::showHint(ispy::Object* /*target*/, const std::string& /*kind*/, bool /*restart*/) { return false; }

int C2ISpyBoard::showHintViaGraph(ispy::Object* /*target*/, const std::string& /*kind*/, bool /*restart*/) {
    return 0;
}

std::unique_ptr<tb::ShowObjectAnimHint> C2ISpyBoard::makeClawHint(ispy::Object* /*object*/) { return nullptr; }

std::unique_ptr<tb::ShowObjectAnimHint> C2ISpyBoard::makeArrowHint(ispy::Object* /*object*/,
                                                                   const tb_ispy::ISpyGraph::HintPosition* /*position*/,
                                                                   float /*x*/, float /*y*/, bool /*forceClaw*/) {
    return nullptr;
}

float C2ISpyBoard::randomFloat(float /*max*/) { return 0.0f; }
