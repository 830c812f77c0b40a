#include "editor/shell/CExportDialog.h"

#include <thread>

#include "editor/SettingValues.h"
#include "platform/Paths.h"

namespace editor {

WebExportInput SnapshotForExport(const exporter::WebExportJob& job, const scene::DOrezErodoz3O& scene,
                                 const scene::RowList& rows,
                                 const std::vector<scene::CWavData>& sounds) {
  auto copy = std::make_shared<scene::DOrezErodoz3O>();
  copy->m_models = scene.m_models;
  copy->m_materials = scene.m_materials;
  // The worker writes files only: it needs no vertex buffers, texture views or pixels, and must
  // not be the last holder of graphics objects, which are freed where the device lives.
  for (auto& model : copy->m_models) model.m_drawGroups.clear();
  for (auto& material : copy->m_materials) material.ReleaseTexture();
  StoreSettings(CurrentSettings(scene), *copy);
  copy->m_backColor = scene.m_backColor;
  copy->m_fontColor = scene.m_fontColor;
  copy->m_playerMode = scene.m_playerMode;
  WebExportInput input;
  input.job = job;
  input.scene = std::move(copy);
  input.rows = rows;
  input.sounds = sounds;
  return input;
}

CExportDialog::CExportDialog(QWidget* parent, WebExportInput input, std::string kind)
    : CProgressWindow(parent, 100), m_input(std::move(input)), m_kind(std::move(kind)) {}

CExportDialog::~CExportDialog() { m_timer.stop(); }

int CExportDialog::exec() {
  // Each export writes its own value: a cancelled export that finishes later cannot move the
  // window of the next one.
  m_progress = std::make_shared<std::atomic<float>>(0.0f);
  m_outcome = std::make_shared<Outcome>();
  m_accepted = false;
  m_timer.start();
  const auto flavour = exporter::FlavourNamed(m_kind);
  if (flavour) {
    // The worker owns its copy of everything it reads and outlives a cancelled window.
    auto input = std::make_shared<WebExportInput>(m_input);
    input->job.flavour = *flavour;
    std::thread([input, progress = m_progress, outcome = m_outcome] {
      exporter::FfmpegConverter converter(exporter::FindFfmpeg(input->job.programFolder));
      outcome->report = exporter::ExportWebPackage(input->job, *input->scene, input->rows,
                                                   input->sounds, converter, *progress);
      // The window stays at its end until every sound is converted, and lists those that
      // could not be.
      for (auto& failure : converter.Wait()) {
        outcome->report.failedConversions.emplace_back(failure.conversion.target,
                                                       std::move(failure.reason));
      }
      outcome->finished.store(true, std::memory_order_release);
    }).detach();
  }
  return QDialog::exec();
}

void CExportDialog::Tick() {
  const float value = m_progress ? m_progress->load() : 0.0f;
  m_progressBar->setValue(static_cast<int>(value));
  if (value >= 100 && m_outcome && m_outcome->finished.load(std::memory_order_acquire)) {
    m_timer.stop();
    m_accepted = true;
    accept();
  }
}

std::optional<exporter::WebExportReport> CExportDialog::Report() const {
  if (!m_accepted) return std::nullopt;
  return m_outcome->report;
}

void CExportDialog::reject() {
  m_timer.stop();
  QDialog::reject();
}

}  // namespace editor
