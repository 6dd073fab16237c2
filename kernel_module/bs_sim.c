// SPDX-License-Identifier: GPL-2.0-or-later
/*
 * bs_sim: a receiver tuner driver's blind-scan files, for emulated receivers.
 *
 * Serves /proc/stb/frontend/N/bs_ctrl and bs_info for N = 0 .. frontends-1,
 * and registers a DVB adapter whose frontend N (/dev/dvb/adapterA/frontendN)
 * takes the LNB commands: the voltage (13 V vertical, 18 V horizontal, off),
 * the 22 kHz tone (the high band), a DiSEqC switch command (committed
 * E0 10 38 Fx: port ((x >> 2) & 3) + 1; uncommitted E0 10 39 Fx: port
 * (x & 15) + 1) and the tone burst (A port 1, B port 2). The scan request
 * written once to bs_ctrl starts a sweep over the results loaded for that
 * frontend through /proc/bs_sim/control, within the request's bounds: those
 * loaded with "result" whatever the LNB state, those loaded with
 * "lnb-result" only while the LNB state at the request selects them
 * (nothing while unpowered). Each read of bs_ctrl from the start is a poll.
 * Every access and LNB command is recorded with its monotonic time in
 * /proc/bs_sim/log.
 *
 * Commands written to /proc/bs_sim/control, one a line (a write may hold
 * several; the first that fails ends it with its error; a write holding a
 * NUL is refused whole with -EINVAL, as is a command with words after its
 * last field):
 *   result N TEXT   append a result (its nine numbers) to frontend N's list
 *   lnb-result N PORT POL BAND TEXT
 *                   the same, served only with the LNB on switch port PORT
 *                   (1-16), polarisation POL (h or v) and BAND (low, high,
 *                   or c for a C-band LNB, which has no tone)
 *   pace N MS       a result every MS milliseconds instead of one a poll,
 *                   from the next request on (a scan keeps its pace)
 *   refuse N        refuse the request write with -EINVAL
 *   hide-info N     no bs_info until the first result
 *   vanish N STEP   remove frontend N's directory once the first poll that
 *                   could read result STEP (the one that made it due, or
 *                   with a pace the first after it became due) has had time
 *                   to read it
 *
 * SPDX-FileCopyrightText: 2026 The blindscan authors
 */
#include <linux/ctype.h>
#include <linux/delay.h>
#include <linux/kernel.h>
#include <linux/ktime.h>
#include <linux/module.h>
#include <linux/mutex.h>
#include <linux/proc_fs.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <linux/uaccess.h>
#include <linux/vmalloc.h>
#include <linux/workqueue.h>
#include <media/dvb_frontend.h>
#include <media/dvbdev.h>

#define BS_MAX_FRONTENDS 16
#define BS_MAX_RESULTS 1024
#define BS_TEXT_SIZE 128
#define BS_REQUEST_SIZE 256
#define BS_LOG_SIZE (1024 * 1024)
#define BS_COMMAND_SIZE 256
#define BS_CONTROL_SIZE 4096
#define BS_LOG_RESERVE 64
/*
 * A tool reads bs_ctrl, which shows the result due, then bs_info; a
 * directory removed at that poll could beat the second read. The next poll
 * comes a second later.
 */
#define BS_VANISH_DELAY_MS 300
#define BS_MAX_PORT 16

DVB_DEFINE_MOD_OPT_ADAPTER_NR(adapter_nr);

static unsigned int frontends = 1;
module_param(frontends, uint, 0444);
MODULE_PARM_DESC(frontends, "number of frontends, 1 to 16");

static unsigned int exit_pause_ms;
module_param(exit_pause_ms, uint, 0644);
MODULE_PARM_DESC(exit_pause_ms,
		 "pause of an unload between stopping work and removing files");

enum bs_band { BS_BAND_LOW, BS_BAND_HIGH, BS_BAND_C };

struct bs_entry {
	u64 tuner_hz;
	u64 symbol_rate;
	unsigned int port;	/* 0: whatever the LNB state */
	bool vertical;
	enum bs_band band;
	char text[BS_TEXT_SIZE];
};

struct bs_frontend {
	int index;
	struct proc_dir_entry *dir;
	struct proc_dir_entry *info;
	struct bs_entry *list;
	unsigned int list_len;
	unsigned int *steps;
	unsigned int step_count;
	unsigned int next_step;
	bool started;
	int busy;
	u32 counter;
	char result[BS_TEXT_SIZE];
	unsigned int pace_ms;
	unsigned int scan_pace_ms;
	bool refuse_request;
	bool hide_info;
	bool info_removing;
	unsigned int vanish_step;
	bool vanish_due;	/* result vanish_step is due, no poll has seen it */
	ktime_t start;
	struct delayed_work pace_work;
	struct delayed_work vanish_work;
	enum fe_sec_voltage voltage;
	bool tone;
	unsigned int port;
	bool lnb_results;	/* some result waits for an LNB state */
	bool registered;
	struct dvb_frontend dvb;
};

struct bs_open {
	struct bs_frontend *fe;
	bool control;
	size_t len;
	char text[BS_TEXT_SIZE];
};

/*
 * bs_lock guards the frontends and the log. bs_remove_lock is held, before
 * bs_lock, around every removal of a proc entry but the unload's: a removal
 * waits for the entry's open files to be released, and bs_release takes
 * bs_lock, so no removal happens under bs_lock.
 */
static DEFINE_MUTEX(bs_lock);
static DEFINE_MUTEX(bs_remove_lock);
static bool bs_going;	/* the module is being unloaded; under bs_lock */
static struct bs_frontend bs_frontends[BS_MAX_FRONTENDS];
static struct dvb_adapter bs_adapter;
static bool bs_adapter_registered;
static struct proc_dir_entry *bs_stb;
static struct proc_dir_entry *bs_own;
static char *bs_log;
static const struct proc_ops bs_file_ops;
static size_t bs_log_len;
static bool bs_log_full;
static char bs_shown[4 * BS_REQUEST_SIZE + 8];	/* under bs_lock */

/*
 * A line of the log; once a line no longer fits beside the room kept for it,
 * a last line says the log is full. REQUIRES: bs_lock held.
 */
static __printf(1, 2) void bs_note(const char *fmt, ...)
{
	size_t room = BS_LOG_SIZE - BS_LOG_RESERVE - bs_log_len;
	va_list args;
	u64 seconds;
	u32 nanoseconds;
	int n;

	if (bs_log_full)
		return;
	seconds = div_u64_rem(ktime_get_ns(), NSEC_PER_SEC, &nanoseconds);
	n = scnprintf(bs_log + bs_log_len, room, "%llu.%09u ", seconds,
		      nanoseconds);
	va_start(args, fmt);
	n += vscnprintf(bs_log + bs_log_len + n, room - n, fmt, args);
	va_end(args);
	if ((size_t)n + 2 >= room) {
		n = scnprintf(bs_log + bs_log_len, BS_LOG_SIZE - bs_log_len,
			      "%llu.%09u log full, later lines dropped\n",
			      seconds, nanoseconds);
		bs_log_len += n;
		bs_log_full = true;
		return;
	}
	bs_log[bs_log_len + n] = '\n';
	bs_log_len += n + 1;
}

/* Bytes as a printable text: \n, \0 and others as escapes. */
static void bs_quote(char *out, size_t room, const char *bytes, size_t len)
{
	size_t used = 0;
	size_t i;

	for (i = 0; i < len && used + 5 < room; i++) {
		unsigned char c = bytes[i];

		if (c == '\n')
			used += scnprintf(out + used, room - used, "\\n");
		else if (c == '"' || c == '\\')
			used += scnprintf(out + used, room - used, "\\%c", c);
		else if (c < ' ' || c > '~')
			used += scnprintf(out + used, room - used, "\\x%02x", c);
		else
			out[used++] = c;
	}
	out[used] = '\0';
}

/* REQUIRES: bs_lock held. */
static void bs_apply(struct bs_frontend *fe, unsigned int step)
{
	const struct bs_entry *e = &fe->list[fe->steps[step]];

	strscpy(fe->result, e->text, sizeof(fe->result));
	fe->counter++;
	bs_note("found frontend/%d counter %u", fe->index, fe->counter);
	if (fe->hide_info && !fe->info && fe->dir && !fe->info_removing &&
	    !bs_going) {
		fe->info = proc_create_data("bs_info", 0444, fe->dir,
					    &bs_file_ops, fe);
		bs_note("appear frontend/%d/bs_info", fe->index);
	}
	if (fe->vanish_step && fe->counter == fe->vanish_step)
		fe->vanish_due = true;
}

/*
 * The results due by now; the scan ends once every one is due.
 * REQUIRES: bs_lock held.
 */
static void bs_advance(struct bs_frontend *fe)
{
	unsigned int due = fe->next_step + 1;

	if (fe->scan_pace_ms) {
		s64 elapsed = ktime_ms_delta(ktime_get(), fe->start);

		due = (unsigned int)div_u64(elapsed, fe->scan_pace_ms) + 1;
	}
	while (fe->next_step < due && fe->next_step < fe->step_count)
		bs_apply(fe, fe->next_step++);
	if (due > fe->step_count && fe->busy) {
		fe->busy = 0;
		bs_note("scan finished on frontend/%d", fe->index);
	}
}

static void bs_pace(struct work_struct *work)
{
	struct bs_frontend *fe = container_of(to_delayed_work(work),
					      struct bs_frontend, pace_work);
	u32 into_step;

	mutex_lock(&bs_lock);
	if (fe->started && fe->busy && fe->scan_pace_ms) {
		bs_advance(fe);
		div_u64_rem(ktime_ms_delta(ktime_get(), fe->start),
			    fe->scan_pace_ms, &into_step);
		if (fe->busy && !bs_going)
			schedule_delayed_work(&fe->pace_work,
					      msecs_to_jiffies(fe->scan_pace_ms -
							       into_step));
	}
	mutex_unlock(&bs_lock);
}

static void bs_vanish(struct work_struct *work)
{
	struct bs_frontend *fe = container_of(to_delayed_work(work),
					      struct bs_frontend, vanish_work);
	struct proc_dir_entry *dir;

	mutex_lock(&bs_remove_lock);
	mutex_lock(&bs_lock);
	dir = fe->dir;
	fe->dir = NULL;
	fe->info = NULL;
	bs_note("vanish frontend/%d", fe->index);
	mutex_unlock(&bs_lock);
	proc_remove(dir);
	mutex_unlock(&bs_remove_lock);
}

/*
 * Whether the LNB state serves a result: always for one loaded whatever the
 * state, else only with the LNB powered on its port, polarisation and band.
 * REQUIRES: bs_lock held.
 */
static bool bs_serves(const struct bs_frontend *fe, const struct bs_entry *e)
{
	bool vertical = fe->voltage == SEC_VOLTAGE_13;

	if (!e->port)
		return true;
	if (fe->voltage == SEC_VOLTAGE_OFF || e->port != fe->port ||
	    e->vertical != vertical)
		return false;
	if (e->band == BS_BAND_C)
		return true;
	return e->band == (fe->tone ? BS_BAND_HIGH : BS_BAND_LOW);
}

/* REQUIRES: bs_lock held. */
static void bs_start(struct bs_frontend *fe, const u32 *bounds)
{
	u32 low_hz = min(bounds[0], bounds[1]);
	u32 high_hz = max(bounds[0], bounds[1]);
	u32 low_rate = min(bounds[2], bounds[3]);
	u32 high_rate = max(bounds[2], bounds[3]);
	unsigned int i;

	fe->step_count = 0;
	for (i = 0; i < fe->list_len; i++) {
		const struct bs_entry *e = &fe->list[i];

		if (e->tuner_hz < low_hz || e->tuner_hz > high_hz ||
		    e->symbol_rate < low_rate || e->symbol_rate > high_rate ||
		    !bs_serves(fe, e))
			continue;
		fe->steps[fe->step_count++] = i;
	}
	if (fe->lnb_results && fe->voltage == SEC_VOLTAGE_OFF)
		bs_note("lnb frontend/%d at the request: unpowered", fe->index);
	else if (fe->lnb_results)
		bs_note("lnb frontend/%d at the request: port %u %s %s",
			fe->index, fe->port,
			fe->voltage == SEC_VOLTAGE_13 ? "vertical" : "horizontal",
			fe->tone ? "high" : "low");
	bs_note("sweep on frontend/%d: %u of %u results within the bounds",
		fe->index, fe->step_count, fe->list_len);
	fe->started = true;
	fe->start = ktime_get();
	fe->next_step = 0;
	fe->busy = 1;
	fe->counter = 0;
	fe->result[0] = '\0';
	fe->vanish_due = false;
	fe->scan_pace_ms = fe->pace_ms;
	if (fe->scan_pace_ms) {
		bs_advance(fe);
		if (fe->busy && !bs_going)
			mod_delayed_work(system_wq, &fe->pace_work,
					 msecs_to_jiffies(fe->scan_pace_ms));
	}
}

/*
 * A read of bs_ctrl from the start is a poll. The first poll that shows
 * result vanish_step due has the directory removed after the tool's read of
 * bs_info. REQUIRES: bs_lock held.
 */
static void bs_poll(struct bs_frontend *fe)
{
	if (fe->started && !fe->scan_pace_ms)
		bs_advance(fe);
	if (fe->vanish_due && !bs_going) {
		fe->vanish_due = false;
		schedule_delayed_work(&fe->vanish_work,
				      msecs_to_jiffies(BS_VANISH_DELAY_MS));
	}
}

/* REQUIRES: bs_lock held. */
static size_t bs_status(struct bs_frontend *fe, char *text, size_t room)
{
	int progress = 100;

	if (fe->busy && fe->started && fe->step_count)
		progress = 100 * fe->next_step / fe->step_count;
	else if (fe->busy)
		progress = 0;
	return scnprintf(text, room, "%d %u %d\n", fe->busy, fe->counter,
			 progress);
}

static int bs_open(struct inode *inode, struct file *file)
{
	struct bs_frontend *fe = pde_data(inode);
	bool control = !strcmp(file->f_path.dentry->d_name.name, "bs_ctrl");
	unsigned int mode = file->f_flags & O_ACCMODE;
	const char *access = mode == O_RDONLY ? "O_RDONLY" :
			     mode == O_WRONLY ? "O_WRONLY" : "O_RDWR";
	struct bs_open *o;

	mutex_lock(&bs_lock);
	bs_note("open frontend/%d/%s %s flags 0x%x", fe->index,
		control ? "bs_ctrl" : "bs_info", access, file->f_flags);
	if (!control && mode != O_RDONLY) {
		bs_note("open frontend/%d/bs_info -> EACCES", fe->index);
		mutex_unlock(&bs_lock);
		return -EACCES;
	}
	mutex_unlock(&bs_lock);
	o = kzalloc(sizeof(*o), GFP_KERNEL);
	if (!o)
		return -ENOMEM;
	o->fe = fe;
	o->control = control;
	file->private_data = o;
	return 0;
}

static int bs_release(struct inode *inode, struct file *file)
{
	struct bs_open *o = file->private_data;

	mutex_lock(&bs_lock);
	bs_note("close frontend/%d/%s", o->fe->index,
		o->control ? "bs_ctrl" : "bs_info");
	mutex_unlock(&bs_lock);
	kfree(o);
	return 0;
}

static ssize_t bs_read(struct file *file, char __user *buf, size_t size,
		       loff_t *pos)
{
	struct bs_open *o = file->private_data;
	struct bs_frontend *fe = o->fe;
	size_t from, n = 0;

	mutex_lock(&bs_lock);
	if (*pos == 0) {
		if (o->control) {
			bs_poll(fe);
			o->len = bs_status(fe, o->text, sizeof(o->text));
		} else {
			o->len = strscpy(o->text, fe->result, sizeof(o->text));
		}
	}
	from = *pos < 0 ? o->len : min_t(size_t, *pos, o->len);
	n = min(size, o->len - from);
	bs_quote(bs_shown, sizeof(bs_shown), o->text + from, n);
	bs_note("read frontend/%d/%s offset %lld size %zu -> %zu \"%s\"",
		fe->index, o->control ? "bs_ctrl" : "bs_info", *pos, size, n,
		bs_shown);
	mutex_unlock(&bs_lock);
	if (n && copy_to_user(buf, o->text + from, n))
		return -EFAULT;
	*pos += n;
	return n;
}

/* A decimal number with an optional sign; false when no digit follows. */
static bool bs_parse_long(const char **text, long *value)
{
	const char *p = *text;
	bool negative = false;
	u64 magnitude = 0;

	while (*p == ' ' || *p == '\t' || *p == '\n')
		p++;
	if (*p == '-' || *p == '+')
		negative = *p++ == '-';
	if (!isdigit(*p))
		return false;
	while (isdigit(*p)) {
		if (magnitude <= U32_MAX)
			magnitude = magnitude * 10 + (*p - '0');
		p++;
	}
	*value = negative ? -(long)(u32)magnitude : (long)(u32)magnitude;
	*text = p;
	return true;
}

/* Up to five decimal numbers from the start of a request. */
static int bs_request_numbers(const char *text, long *numbers)
{
	int count = 0;

	while (count < 5 && bs_parse_long(&text, &numbers[count]))
		count++;
	return count;
}

static ssize_t bs_write(struct file *file, const char __user *buf,
			size_t size, loff_t *pos)
{
	struct bs_open *o = file->private_data;
	struct bs_frontend *fe = o->fe;
	char request[BS_REQUEST_SIZE + 1];
	size_t taken = min_t(size_t, size, BS_REQUEST_SIZE);
	size_t text_len, zeros = 0;
	long numbers[5];
	u32 bounds[4];
	int i;

	if (copy_from_user(request, buf, taken))
		return -EFAULT;
	request[taken] = '\0';
	text_len = strnlen(request, taken);
	for (i = text_len; i < taken; i++)
		zeros += request[i] == '\0';
	mutex_lock(&bs_lock);
	bs_quote(bs_shown, sizeof(bs_shown), request, text_len);
	bs_note("write frontend/%d/bs_ctrl offset %lld size %zu \"%s\" + %zu NUL",
		fe->index, *pos, size, bs_shown, zeros);
	if (fe->refuse_request) {
		bs_note("fault request write on frontend/%d -> EINVAL",
			fe->index);
		mutex_unlock(&bs_lock);
		return -EINVAL;
	}
	if (bs_request_numbers(request, numbers) < 5) {
		bs_note("request malformed on frontend/%d", fe->index);
	} else {
		for (i = 0; i < 4; i++)
			bounds[i] = (u32)numbers[i];
		bs_note("request bounds-mhz %u,%u,%u,%u frontend %ld",
			bounds[0] / 1000000, bounds[1] / 1000000,
			bounds[2] / 1000000, bounds[3] / 1000000, numbers[4]);
		bs_start(fe, bounds);
	}
	mutex_unlock(&bs_lock);
	*pos += size;
	return size;
}

static const struct proc_ops bs_file_ops = {
	.proc_open = bs_open,
	.proc_release = bs_release,
	.proc_read = bs_read,
	.proc_write = bs_write,
	.proc_lseek = default_llseek,
};

/* REQUIRES: bs_lock held. */
static int bs_result_command(struct bs_frontend *fe, const char *text,
			     unsigned int port, bool vertical,
			     enum bs_band band)
{
	struct bs_entry *e;
	int unused;
	u32 khz, rate;

	if (fe->list_len == BS_MAX_RESULTS)
		return -ENOSPC;
	if (sscanf(text, "%d %u %u", &unused, &khz, &rate) != 3)
		return -EINVAL;
	e = &fe->list[fe->list_len++];
	e->tuner_hz = (u64)khz * 1000;
	e->symbol_rate = rate;
	e->port = port;
	e->vertical = vertical;
	e->band = band;
	if (port)
		fe->lnb_results = true;
	scnprintf(e->text, sizeof(e->text), "%s\n", text);
	return 0;
}

/* "PORT POL BAND TEXT": a result for that LNB state. REQUIRES: bs_lock held. */
static int bs_lnb_result_command(struct bs_frontend *fe, const char *text)
{
	static const char * const bands[] = { "low", "high", "c" };
	unsigned int port;
	char pol[2], band[5];
	int used = 0;
	int i;

	if (sscanf(text, "%u %1s %4s %n", &port, pol, band, &used) < 3 ||
	    !used || port < 1 || port > BS_MAX_PORT ||
	    (pol[0] != 'h' && pol[0] != 'v'))
		return -EINVAL;
	i = match_string(bands, ARRAY_SIZE(bands), band);
	if (i < 0)
		return -EINVAL;
	return bs_result_command(fe, text + used, port, pol[0] == 'v', i);
}

/*
 * One command. An entry that hide-info takes away is left in *remove, for
 * the caller to remove once it has released bs_lock.
 * REQUIRES: bs_lock and bs_remove_lock held.
 */
static int bs_command(char *line, struct bs_frontend **fe_out,
		      struct proc_dir_entry **remove)
{
	char word[16];
	unsigned int n, value;
	int used = 0;
	struct bs_frontend *fe;

	if (sscanf(line, "%15s %u %n", word, &n, &used) < 2 || !used)
		return -EINVAL;
	if (n >= frontends)
		return -ENODEV;
	fe = &bs_frontends[n];
	*fe_out = fe;
	if (!strcmp(word, "result"))
		return bs_result_command(fe, line + used, 0, false, BS_BAND_LOW);
	if (!strcmp(word, "lnb-result"))
		return bs_lnb_result_command(fe, line + used);
	if (!strcmp(word, "pace") || !strcmp(word, "vanish")) {
		if (kstrtouint(line + used, 10, &value))
			return -EINVAL;
		if (!strcmp(word, "pace"))
			fe->pace_ms = value;
		else
			fe->vanish_step = value;
		return 0;
	}
	if (line[used])
		return -EINVAL;
	if (!strcmp(word, "refuse")) {
		fe->refuse_request = true;
		return 0;
	}
	if (!strcmp(word, "hide-info")) {
		fe->hide_info = true;
		if (fe->info && !fe->started && !bs_going) {
			*remove = fe->info;
			fe->info = NULL;
			fe->info_removing = true;
		}
		return 0;
	}
	return -EINVAL;
}

static int bs_control_line(char *line)
{
	struct proc_dir_entry *remove = NULL;
	struct bs_frontend *fe = NULL;
	char word[16] = "";
	int error;

	if (strlen(line) >= BS_COMMAND_SIZE)
		return -EINVAL;
	strscpy(word, line, sizeof(word));
	word[strcspn(word, " \t")] = '\0';
	mutex_lock(&bs_remove_lock);
	mutex_lock(&bs_lock);
	error = bs_command(line, &fe, &remove);
	bs_note("control %s frontend/%d -> %d", word, fe ? fe->index : -1,
		error);
	mutex_unlock(&bs_lock);
	if (remove) {
		proc_remove(remove);
		mutex_lock(&bs_lock);
		fe->info_removing = false;
		mutex_unlock(&bs_lock);
	}
	mutex_unlock(&bs_remove_lock);
	return error;
}

static ssize_t bs_control_write(struct file *file, const char __user *buf,
				size_t size, loff_t *pos)
{
	char *text, *rest, *line;
	int error = 0;

	if (size > BS_CONTROL_SIZE)
		return -EINVAL;
	text = memdup_user_nul(buf, size);
	if (IS_ERR(text))
		return PTR_ERR(text);
	if (strlen(text) != size) {
		mutex_lock(&bs_lock);
		bs_note("control write of %zu bytes with a NUL at %zu -> %d",
			size, strlen(text), -EINVAL);
		mutex_unlock(&bs_lock);
		kfree(text);
		return -EINVAL;
	}
	rest = text;
	while (!error && (line = strsep(&rest, "\n"))) {
		line = strim(line);
		if (*line)
			error = bs_control_line(line);
	}
	kfree(text);
	return error ? error : size;
}

static ssize_t bs_log_read(struct file *file, char __user *buf, size_t size,
			   loff_t *pos)
{
	ssize_t n;

	mutex_lock(&bs_lock);
	n = simple_read_from_buffer(buf, size, pos, bs_log, bs_log_len);
	mutex_unlock(&bs_lock);
	return n;
}

static const struct proc_ops bs_control_ops = {
	.proc_write = bs_control_write,
};

static const struct proc_ops bs_log_ops = {
	.proc_read = bs_log_read,
	.proc_lseek = default_llseek,
};

static struct bs_frontend *bs_of(struct dvb_frontend *dvb)
{
	return dvb->demodulator_priv;
}

static int bs_set_voltage(struct dvb_frontend *dvb,
			  enum fe_sec_voltage voltage)
{
	static const char * const words[] = { "13", "18", "off" };
	struct bs_frontend *fe = bs_of(dvb);
	int error = 0;

	mutex_lock(&bs_lock);
	if ((unsigned int)voltage > SEC_VOLTAGE_OFF) {
		bs_note("lnb frontend/%d voltage %u -> EINVAL", fe->index,
			voltage);
		error = -EINVAL;
	} else {
		fe->voltage = voltage;
		bs_note("lnb frontend/%d voltage %s", fe->index,
			words[voltage]);
	}
	mutex_unlock(&bs_lock);
	return error;
}

static int bs_set_tone(struct dvb_frontend *dvb, enum fe_sec_tone_mode tone)
{
	struct bs_frontend *fe = bs_of(dvb);
	int error = 0;

	mutex_lock(&bs_lock);
	if ((unsigned int)tone > SEC_TONE_OFF) {
		bs_note("lnb frontend/%d tone %u -> EINVAL", fe->index, tone);
		error = -EINVAL;
	} else {
		fe->tone = tone == SEC_TONE_ON;
		bs_note("lnb frontend/%d tone %s", fe->index,
			fe->tone ? "on" : "off");
	}
	mutex_unlock(&bs_lock);
	return error;
}

static int bs_send_burst(struct dvb_frontend *dvb, enum fe_sec_mini_cmd burst)
{
	struct bs_frontend *fe = bs_of(dvb);
	int error = 0;

	mutex_lock(&bs_lock);
	if ((unsigned int)burst > SEC_MINI_B) {
		bs_note("lnb frontend/%d burst %u -> EINVAL", fe->index, burst);
		error = -EINVAL;
	} else {
		fe->port = burst == SEC_MINI_A ? 1 : 2;
		bs_note("lnb frontend/%d burst %s", fe->index,
			burst == SEC_MINI_A ? "A" : "B");
	}
	mutex_unlock(&bs_lock);
	return error;
}

/*
 * A switch command chooses the port; other messages (another framing,
 * address or command) change nothing.
 */
static int bs_send_diseqc(struct dvb_frontend *dvb,
			  struct dvb_diseqc_master_cmd *cmd)
{
	struct bs_frontend *fe = bs_of(dvb);
	const u8 *m = cmd->msg;
	char bytes[3 * sizeof(cmd->msg) + 1] = "";
	size_t used = 0;
	bool framing, address;
	int i;

	if (cmd->msg_len > sizeof(cmd->msg))
		return -EINVAL;
	for (i = 0; i < cmd->msg_len; i++)
		used += scnprintf(bytes + used, sizeof(bytes) - used, " %02x",
				  m[i]);
	framing = cmd->msg_len >= 4 && (m[0] == 0xe0 || m[0] == 0xe1);
	address = cmd->msg_len >= 4 && (m[1] == 0x00 || m[1] == 0x10);
	mutex_lock(&bs_lock);
	if (!framing || !address || (m[2] != 0x38 && m[2] != 0x39)) {
		bs_note("lnb frontend/%d diseqc%s (no switch command)",
			fe->index, bytes);
	} else {
		fe->port = m[2] == 0x38 ? ((m[3] >> 2) & 3) + 1 :
					  (m[3] & 15) + 1;
		bs_note("lnb frontend/%d diseqc%s -> port %u", fe->index,
			bytes, fe->port);
	}
	mutex_unlock(&bs_lock);
	return 0;
}

static int bs_read_status(struct dvb_frontend *dvb, enum fe_status *status)
{
	struct bs_frontend *fe = bs_of(dvb);

	*status = 0;
	mutex_lock(&bs_lock);
	bs_note("read-status frontend/%d 0", fe->index);
	mutex_unlock(&bs_lock);
	return 0;
}

/* The frontends are the module's own: nothing to free. */
static void bs_dvb_release(struct dvb_frontend *dvb)
{
	struct bs_frontend *fe = bs_of(dvb);

	mutex_lock(&bs_lock);
	bs_note("release frontend/%d", fe->index);
	mutex_unlock(&bs_lock);
}

static const struct dvb_frontend_ops bs_dvb_ops = {
	.delsys = { SYS_DVBS, SYS_DVBS2 },
	.info = {
		.name = "bs_sim",
		.frequency_min_hz = 950 * MHz,
		.frequency_max_hz = 2150 * MHz,
		.frequency_stepsize_hz = 1 * MHz,
		.symbol_rate_min = 1000000,
		.symbol_rate_max = 45000000,
		.caps = FE_CAN_INVERSION_AUTO | FE_CAN_FEC_AUTO |
			FE_CAN_QPSK | FE_CAN_RECOVER | FE_CAN_2G_MODULATION,
	},
	.release = bs_dvb_release,
	.set_voltage = bs_set_voltage,
	.set_tone = bs_set_tone,
	.diseqc_send_master_cmd = bs_send_diseqc,
	.diseqc_send_burst = bs_send_burst,
	.read_status = bs_read_status,
};

/*
 * Unregistering a frontend stops dvb-core's thread, which may power the LNB
 * down through bs_set_voltage: no bs_lock held here.
 */
static void bs_dvb_unregister(void)
{
	unsigned int i;

	for (i = 0; i < frontends; i++) {
		struct bs_frontend *fe = &bs_frontends[i];

		if (!fe->registered)
			continue;
		dvb_unregister_frontend(&fe->dvb);
		/*
		 * After release, dvb-core drops the reference dvb_attach()
		 * takes on the module of the release function: these
		 * frontends were registered without it, so they give it one.
		 */
		if (IS_ENABLED(CONFIG_MEDIA_ATTACH))
			__module_get(THIS_MODULE);
		dvb_frontend_detach(&fe->dvb);
		fe->registered = false;
	}
	if (bs_adapter_registered)
		dvb_unregister_adapter(&bs_adapter);
	bs_adapter_registered = false;
}

static int bs_dvb_register(void)
{
	unsigned int i;
	int error;

	error = dvb_register_adapter(&bs_adapter, "bs_sim", THIS_MODULE, NULL,
				     adapter_nr);
	if (error < 0)
		return error;
	bs_adapter_registered = true;
	for (i = 0; i < frontends; i++) {
		struct bs_frontend *fe = &bs_frontends[i];

		fe->dvb.ops = bs_dvb_ops;
		fe->dvb.demodulator_priv = fe;
		error = dvb_register_frontend(&bs_adapter, &fe->dvb);
		if (error) {
			bs_dvb_unregister();
			return error;
		}
		fe->registered = true;
	}
	return 0;
}

static void bs_free(void)
{
	unsigned int i;

	for (i = 0; i < frontends; i++) {
		kvfree(bs_frontends[i].list);
		kvfree(bs_frontends[i].steps);
	}
	vfree(bs_log);
}

static int __init bs_init(void)
{
	struct proc_dir_entry *frontend_dir;
	char name[8];
	unsigned int i;
	int error;

	if (frontends < 1 || frontends > BS_MAX_FRONTENDS)
		return -EINVAL;
	bs_log = vzalloc(BS_LOG_SIZE);
	if (!bs_log)
		return -ENOMEM;
	for (i = 0; i < frontends; i++) {
		struct bs_frontend *fe = &bs_frontends[i];

		fe->index = i;
		fe->voltage = SEC_VOLTAGE_OFF;
		fe->port = 1;
		fe->list = kvcalloc(BS_MAX_RESULTS, sizeof(*fe->list),
				    GFP_KERNEL);
		fe->steps = kvcalloc(BS_MAX_RESULTS, sizeof(*fe->steps),
				     GFP_KERNEL);
		if (!fe->list || !fe->steps)
			goto fail;
		INIT_DELAYED_WORK(&fe->pace_work, bs_pace);
		INIT_DELAYED_WORK(&fe->vanish_work, bs_vanish);
	}
	bs_stb = proc_mkdir("stb", NULL);
	if (!bs_stb) {
		pr_err("bs_sim: cannot make /proc/stb; is another driver loaded?\n");
		bs_free();
		return -EEXIST;
	}
	frontend_dir = proc_mkdir("frontend", bs_stb);
	bs_own = proc_mkdir("bs_sim", NULL);
	if (!frontend_dir || !bs_own ||
	    !proc_create("control", 0200, bs_own, &bs_control_ops) ||
	    !proc_create("log", 0444, bs_own, &bs_log_ops))
		goto fail_proc;
	for (i = 0; i < frontends; i++) {
		struct bs_frontend *fe = &bs_frontends[i];

		snprintf(name, sizeof(name), "%u", i);
		fe->dir = proc_mkdir(name, frontend_dir);
		if (!fe->dir ||
		    !proc_create_data("bs_ctrl", 0644, fe->dir, &bs_file_ops,
				      fe))
			goto fail_proc;
		fe->info = proc_create_data("bs_info", 0444, fe->dir,
					    &bs_file_ops, fe);
		if (!fe->info)
			goto fail_proc;
	}
	error = bs_dvb_register();
	if (error) {
		pr_err("bs_sim: cannot register the DVB frontends: %d\n",
		       error);
		proc_remove(bs_own);
		proc_remove(bs_stb);
		bs_free();
		return error;
	}
	return 0;

fail_proc:
	proc_remove(bs_own);
	proc_remove(bs_stb);
fail:
	bs_free();
	return -ENOMEM;
}

/*
 * Open files do not hold the module: once bs_going is set no path schedules
 * work, so the work cancelled stays cancelled; removing the files then waits
 * for the accesses in flight.
 */
static void __exit bs_exit(void)
{
	unsigned int i;

	bs_dvb_unregister();
	mutex_lock(&bs_lock);
	bs_going = true;
	mutex_unlock(&bs_lock);
	for (i = 0; i < frontends; i++) {
		cancel_delayed_work_sync(&bs_frontends[i].pace_work);
		cancel_delayed_work_sync(&bs_frontends[i].vanish_work);
	}
	if (exit_pause_ms)
		msleep(exit_pause_ms);
	proc_remove(bs_own);
	proc_remove(bs_stb);
	bs_free();
}

module_init(bs_init);
module_exit(bs_exit);
MODULE_DESCRIPTION("Blind-scan files of a receiver tuner driver, for tests");
MODULE_LICENSE("GPL");
