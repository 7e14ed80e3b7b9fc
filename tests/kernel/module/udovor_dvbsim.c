// SPDX-License-Identifier: GPL-2.0
/*
 * One DVB adapter with the kernel's software demux and no hardware, for the
 * tests of our capture on the real demux code. A writer opens dvr0 O_WRONLY
 * and its transport-stream packets go to the section filters of demux0, as a
 * tuner's would.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <media/dvbdev.h>
#include <media/dvb_demux.h>
#include <media/dmxdev.h>

DVB_DEFINE_MOD_OPT_ADAPTER_NR(adapter_nr);

static struct dvb_adapter adapter;
static struct dvb_demux demux;
static struct dmxdev dmxdev;
static struct dmx_frontend fe_hw;
static struct dmx_frontend fe_mem;

/* Nothing to switch on or off: the packets come from dvr0 only. */
static int sim_start_feed(struct dvb_demux_feed *feed)
{
	return 0;
}

static int sim_stop_feed(struct dvb_demux_feed *feed)
{
	return 0;
}

static int __init sim_init(void)
{
	int ret;

	ret = dvb_register_adapter(&adapter, "udovor dvbsim", THIS_MODULE,
				   NULL, adapter_nr);
	if (ret < 0)
		return ret;

	demux.dmx.capabilities = DMX_TS_FILTERING | DMX_SECTION_FILTERING |
				 DMX_MEMORY_BASED_FILTERING;
	demux.priv = NULL;
	demux.filternum = 256;
	demux.feednum = 256;
	demux.start_feed = sim_start_feed;
	demux.stop_feed = sim_stop_feed;
	ret = dvb_dmx_init(&demux);
	if (ret < 0)
		goto err_adapter;

	dmxdev.filternum = 256;
	dmxdev.demux = &demux.dmx;
	dmxdev.capabilities = 0;
	ret = dvb_dmxdev_init(&dmxdev, &adapter);
	if (ret < 0)
		goto err_demux;

	fe_hw.source = DMX_FRONTEND_0;
	ret = demux.dmx.add_frontend(&demux.dmx, &fe_hw);
	if (ret < 0)
		goto err_dmxdev;
	fe_mem.source = DMX_MEMORY_FE;
	ret = demux.dmx.add_frontend(&demux.dmx, &fe_mem);
	if (ret < 0)
		goto err_fe_hw;
	ret = demux.dmx.connect_frontend(&demux.dmx, &fe_hw);
	if (ret < 0)
		goto err_fe_mem;

	pr_info("udovor_dvbsim: adapter %d ready\n", adapter.num);
	return 0;

err_fe_mem:
	demux.dmx.remove_frontend(&demux.dmx, &fe_mem);
err_fe_hw:
	demux.dmx.remove_frontend(&demux.dmx, &fe_hw);
err_dmxdev:
	dvb_dmxdev_release(&dmxdev);
err_demux:
	dvb_dmx_release(&demux);
err_adapter:
	dvb_unregister_adapter(&adapter);
	return ret;
}

static void __exit sim_exit(void)
{
	demux.dmx.disconnect_frontend(&demux.dmx);
	demux.dmx.remove_frontend(&demux.dmx, &fe_mem);
	demux.dmx.remove_frontend(&demux.dmx, &fe_hw);
	dvb_dmxdev_release(&dmxdev);
	dvb_dmx_release(&demux);
	dvb_unregister_adapter(&adapter);
}

module_init(sim_init);
module_exit(sim_exit);

MODULE_DESCRIPTION("A DVB adapter fed through dvr0 only, for tests");
MODULE_LICENSE("GPL");
