#include "editor/shell/CExportDialog.h"

#include <QVBoxLayout>
#include <thread>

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
  copy->m_backColor = scene.m_backColor;
  copy->m_fontColor = scene.m_fontColor;
  copy->m_cameraMoveTime = scene.m_cameraMoveTime;
  copy->m_fadeTime = scene.m_fadeTime;
  copy->m_fieldOfView = scene.m_fieldOfView;
  copy->m_soundFolder = scene.m_soundFolder;
  copy->m_fontSize = scene.m_fontSize;
  copy->m_nearClip = scene.m_nearClip;
  copy->m_farClip = scene.m_farClip;
  copy->m_playerMode = scene.m_playerMode;
  WebExportInput input;
  input.job = job;
  input.scene = std::move(copy);
  input.rows = rows;
  input.sounds = sounds;
  return input;
}

CExportDialog::CExportDialog(QWidget* parent, WebExportInput input, std::string kind)
    : QDialog(parent), m_input(std::move(input)), m_kind(std::move(kind)) {
  setWindowTitle(QStringLiteral("書出し中"));
  setModal(true);
  m_progressBar = new QProgressBar(this);
  m_progressBar->setRange(0, 100);
  m_progressBar->setValue(0);
  m_progressBar->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_progressBar);
  // The window of 309 x 42 dialog units, a bar of 295 x 14.
  setFixedSize(464, 68);
  m_timer.setInterval(10);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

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
      exporter::FfmpegConverter converter(exporter::FindFfmpeg(input->job.programFolder),
                                          exporter::FfmpegConverter::Mode::Detached);
      outcome->report = exporter::ExportWebPackage(input->job, *input->scene, input->rows,
                                                   input->sounds, converter, *progress);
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
